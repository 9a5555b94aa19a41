#pragma once

// The aliasing of every program of the matrix: each renders a -6 dBFS sine
// at three test frequencies near 1, 3 and 5 kHz, with "High Res." as the
// program has it and with "High Res." engaged, and each render is measured
// by measureAlias() (AliasMeasure.h).

#include "bench/selvarine/AliasMeasure.h"
#include "bench/selvarine/BenchOptions.h"
#include "host/PluginLibrary.h"

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

// Test frequencies, Hz: prime, so no sub-multiple of a common rate, and with
// their folds far off their harmonic grid at 44.1 and 88.2 kHz (AliasMeasure.h).
inline constexpr std::array<double, 3> kAliasFrequencies{997.0, 2999.0, 4999.0};

struct AliasRow {
    int program = 0;                              // factory program index
    std::string name;                             // its name
    bool lead = false;                            // "Amp Channel" above 0.5
    bool programHighRes = false;                  // the program's own "High Res." setting
    std::array<AliasFigures, 3> asProgram;        // per test frequency, "High Res." as the program has it
    std::array<AliasFigures, 3> highRes;          // per test frequency, "High Res." engaged
};

struct AliasTable {
    double rate = 44100.0;     // host rate, Hz
    std::vector<AliasRow> rows; // one per program of the options
};

// Renders and measures every program of `options` at `rate`. False with
// `error` filled when the plug-in cannot be instantiated.
bool surveyAlias(const host::PluginLibrary& library, const BenchOptions& options, double rate, AliasTable& table,
                 std::string& error);

// Median alias figure (dBc) of the lead (`lead` set) or clean programs of the
// table at test frequency `frequency` (index into kAliasFrequencies), with
// "High Res." as the programs have it or engaged; NaN when the table holds
// no such program.
double aliasMedian(const AliasTable& table, bool lead, bool highRes, std::size_t frequency);

// The table on `out`: one line per program, then the medians of the lead and
// of the clean programs.
void printAliasTable(std::ostream& out, const AliasTable& table);

// The tables as JSON. False when the file cannot be written.
bool writeAliasJson(const std::string& path, const std::vector<AliasTable>& tables, const std::string& pluginPath,
                    const std::string& commandLine);

} // namespace bench
