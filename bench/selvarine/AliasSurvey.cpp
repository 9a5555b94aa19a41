/*
 * Measures aliasing for every requested program. surveyAlias() keeps one plug-in instance, and for
 * each program it renders a sine at each test frequency twice with renderSine(): once with "High
 * Res." as the program has it, then with it forced on. Each render is measured by measureAlias()
 * into an AliasRow. The finished AliasTable feeds both printAliasTable() and writeAliasJson(), and
 * both take their lead and clean medians from aliasMedian(). The unforced pass must come first,
 * because it is where the program's own "High Res." value is read; that value is written back
 * after the forced pass.
 */
#include "bench/selvarine/AliasSurvey.h"

#include "bench/selvarine/BenchReport.h"
#include "bench/selvarine/BenchRig.h"
#include "host/PluginInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <numbers>

namespace bench {

namespace {

// Half of full scale: 20 * log10(0.5) is about -6.02 dB, the level the table heading and the JSON
// method string quote.
constexpr double kSineAmplitude = 0.5;  // -6 dBFS
constexpr double kSettleSeconds = 2.0;  // rendered and discarded before the analysed segment
// Announced through setBlockSize() before resuming, and the render loop never hands the plug-in
// more frames than this in one call.
constexpr int kCallFrames = 512;        // frames per process call, as announced to the plug-in

// A fresh start of `program` at `rate` (resuming clears every block), with
// "High Res." engaged when `forceHighRes` is set; then the sine at `f0` for
// the settling time and the analysed segment. Both outputs are returned.
std::vector<std::vector<double>> renderSine(BenchRig& rig, int program, double rate, bool forceHighRes, double f0)
{
    host::PluginInstance& plug = rig.plugin();
    // Switching mains off first means the rate, block size and program all change while the
    // plug-in is suspended; setMains(true) below is what restarts it.
    plug.setMains(false);
    plug.setSampleRate(rate);
    plug.setBlockSize(kCallFrames);
    plug.setProgram(program);
    if (forceHighRes)
        plug.setParameter(rig.highResIndex(), 0.0f); // switches are engaged at exactly 0
    plug.setMains(true);
    rig.waitForSettings();

    // At 44100 Hz the lead-in is 88200 frames, so each render is 88200 + 65536 = 153736 frames, of
    // which measureAlias() keeps only the last 65536.
    const long settle = std::lround(kSettleSeconds * rate);
    const long total = settle + kAliasSegment;
    std::vector<std::vector<double>> outputs(2, std::vector<double>(std::size_t(total)));
    std::vector<double> input(kCallFrames);
    // The phase is computed from the absolute frame index done + n, so the sine runs on without a
    // jump across call boundaries.
    const double step = 2.0 * std::numbers::pi * f0 / rate;
    for (long done = 0; done < total; done += kCallFrames) {
        // Only the last call is short: 153736 frames at 44100 Hz make 300 full calls of 512 and
        // one of 136.
        const int frames = int(std::min<long>(kCallFrames, total - done));
        for (int n = 0; n < frames; ++n)
            input[std::size_t(n)] = kSineAmplitude * std::sin(step * double(done + n));
        // Both plug-in inputs read the same mono buffer, and each output pointer starts at offset
        // done, so the plug-in writes straight into the returned vectors.
        double* inputs[2] = {input.data(), input.data()};
        double* out[2] = {outputs[0].data() + done, outputs[1].data() + done};
        plug.processDouble(inputs, out, frames);
    }
    return outputs;
}

// A figure in its column; a median over no program shows as a dash.
std::string dbText(double value)
{
    // A NaN median, which aliasMedian() returns for a group with no program, prints as a dash
    // padded to the same seven columns as %7.1f.
    if (std::isnan(value))
        return "      -";
    char text[16];
    std::snprintf(text, sizeof text, "%7.1f", value);
    return text;
}

} // namespace

// All programs share one rig. Any failure returns at once, and `table` then holds only the rows
// finished so far.
bool surveyAlias(const host::PluginLibrary& library, const BenchOptions& options, double rate, AliasTable& table,
                 std::string& error)
{
    std::unique_ptr<BenchRig> rig = BenchRig::create(library, error);
    if (!rig)
        return false;
    host::PluginInstance& plug = rig->plugin();
    // This parameter is only used to sort programs into lead and clean, but without it no program
    // can be surveyed.
    const int ampChannel = plug.findParameter("Amp Channel");
    if (ampChannel < 0) {
        error = "the plug-in lacks the parameter \"Amp Channel\"";
        return false;
    }
    table.rate = rate;
    // Rows from an earlier call are dropped, so the table reflects this survey alone.
    table.rows.clear();
    for (int program : options.programs) {
        AliasRow row;
        row.program = program;
        row.name = plug.programName(program);
        // Program records keep what is set while they are current: the
        // program's own "High Res." is put back after the engaged renders.
        float ownHighRes = 1.0f;
        // The unforced pass has to run first: it reads the program's own "High Res." before the
        // forced pass writes 0 into it.
        for (bool force : {false, true}) {
            for (std::size_t f = 0; f < kAliasFrequencies.size(); ++f) {
                const auto outputs = renderSine(*rig, program, rate, force, kAliasFrequencies[f]);
                if (!force) {
                    // This is read after an unforced render, while the program's own setting is in
                    // force; exactly 0 counts as engaged, the same value renderSine() writes to
                    // force it.
                    ownHighRes = plug.getParameter(rig->highResIndex());
                    row.lead = plug.getParameter(ampChannel) > 0.5f;
                    row.programHighRes = ownHighRes == 0.0f;
                }
                AliasFigures& figures = force ? row.highRes[f] : row.asProgram[f];
                // The renders are always longer than kAliasSegment, so a refusal here comes from
                // the frequency check. At 8000 Hz, for example, 4999 Hz lies above the 4000 Hz
                // Nyquist.
                if (!measureAlias(outputs, kAliasFrequencies[f], rate, figures)) {
                    error = "the test frequencies do not fit the rate";
                    return false;
                }
            }
        }
        plug.setParameter(rig->highResIndex(), ownHighRes);
        rig->waitForSettings();
        table.rows.push_back(row);
    }
    return true;
}

// Collects the chosen group's figures, sorts them, and returns the middle one, or the mean of the
// two middle ones for an even count. For example, {-90, -80, -70, -60} gives middle = 2 and (-80 +
// -70) / 2 = -75.
double aliasMedian(const AliasTable& table, bool lead, bool highRes, std::size_t frequency)
{
    std::vector<double> values;
    for (const AliasRow& row : table.rows)
        if (row.lead == lead)
            values.push_back((highRes ? row.highRes : row.asProgram)[frequency].aliasDbc);
    if (values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

void printAliasTable(std::ostream& out, const AliasTable& table)
{
    char line[256];
    std::snprintf(line, sizeof line,
                  "Aliasing at %.0f Hz: strongest component off the harmonic grid, dBc (-6 dBFS sine)\n", table.rate);
    out << line;
    out << "                                     High Res. as programmed   High Res. engaged\n";
    out << "  #  program                  type    997 Hz 2999 Hz 4999 Hz    997 Hz 2999 Hz 4999 Hz\n";
    for (const AliasRow& row : table.rows) {
        std::snprintf(line, sizeof line, "%3d  %-24.24s %-5s ", row.program, row.name.c_str(),
                      row.lead ? "lead" : "clean");
        // The star marks programs that engage "High Res." themselves; their two column groups then
        // run with the same value, 0.
        out << line << (row.programHighRes ? "*" : " ");
        for (const AliasFigures& figures : row.asProgram)
            out << " " << dbText(figures.aliasDbc);
        out << "   ";
        for (const AliasFigures& figures : row.highRes)
            out << " " << dbText(figures.aliasDbc);
        out << "\n";
    }
    // Lead medians come first, then clean. Each line holds the three as-programmed medians, a gap,
    // then the three engaged ones.
    for (bool lead : {true, false}) {
        std::snprintf(line, sizeof line, "     median of the %-5s programs     ", lead ? "lead" : "clean");
        out << line;
        for (bool highRes : {false, true}) {
            for (std::size_t f = 0; f < kAliasFrequencies.size(); ++f)
                out << " " << dbText(aliasMedian(table, lead, highRes, f));
            out << (highRes ? "\n" : "   ");
        }
    }
    if (std::any_of(table.rows.begin(), table.rows.end(), [](const AliasRow& row) { return row.programHighRes; }))
        out << "  * the program itself engages High Res.\n";
    // Folds that land near the harmonic grid hide in the guard.
    for (double f0 : kAliasFrequencies)
        for (double rate : {table.rate, 2.0 * table.rate}) {
            // Folds are checked about the host rate and about twice it, but always against the
            // guard at the host rate, where the analysis runs. The threshold is twice the guard's
            // half-width. At 48000 Hz the guard is 24 * 48000 / 65536, about 17.6 Hz, and 48000
            // mod 2999 = 16 Hz, so 2999 Hz gets a note.
            const int clearance = foldClearance(int(f0), int(std::lround(rate)));
            if (clearance < 2.0 * aliasGuardHz(table.rate)) {
                std::snprintf(line, sizeof line,
                              "  note: at %.0f Hz, folds of %.0f Hz land %d Hz beside its harmonics (guard %.1f Hz)\n",
                              rate, f0, clearance, aliasGuardHz(table.rate));
                out << line;
            }
        }
}

bool writeAliasJson(const std::string& path, const std::vector<AliasTable>& tables, const std::string& pluginPath,
                    const std::string& commandLine)
{
    std::ofstream out(path);
    if (!out)
        return false;
    // Builds one array of three objects in kAliasFrequencies order, with commas written only
    // between elements.
    const auto figuresJson = [](const std::array<AliasFigures, 3>& figures) {
        std::string text = "[";
        for (std::size_t f = 0; f < figures.size(); ++f)
            text += std::string(f ? ", " : "") + "{\"frequency_hz\": " + jsonNumber(kAliasFrequencies[f]) +
                    ", \"fundamental_db\": " + jsonNumber(figures[f].fundamentalDb) +
                    ", \"alias_dbc\": " + jsonNumber(figures[f].aliasDbc) +
                    ", \"alias_hz\": " + jsonNumber(figures[f].aliasHz) + "}";
        return text + "]";
    };
    out << "{\n"
        << "  \"plugin\": " << jsonString(pluginPath) << ",\n"
        << "  \"command\": " << jsonString(commandLine) << ",\n"
        << "  \"method\": \"-6 dBFS sine, last " << kAliasSegment
        << " samples after settling, 4-term Blackman-Harris, strongest component off the harmonic grid re the "
           "fundamental\",\n"
        << "  \"alias\": [\n";
    // The checks t + 1 < size and i + 1 < size keep a comma off the last element, since JSON
    // allows no trailing comma.
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const AliasTable& table = tables[t];
        out << "    {\"rate\": " << jsonNumber(table.rate) << ",\n     \"programs\": [\n";
        for (std::size_t i = 0; i < table.rows.size(); ++i) {
            const AliasRow& row = table.rows[i];
            out << "       {\"program\": " << row.program << ", \"name\": " << jsonString(row.name)
                << ", \"lead\": " << (row.lead ? "true" : "false")
                << ", \"program_high_res\": " << (row.programHighRes ? "true" : "false")
                << ",\n        \"as_programmed\": " << figuresJson(row.asProgram)
                << ",\n        \"high_res\": " << figuresJson(row.highRes) << "}"
                << (i + 1 < table.rows.size() ? "," : "") << "\n";
        }
        out << "     ],\n     \"medians\": {";
        bool first = true;
        for (bool lead : {true, false})
            for (bool highRes : {false, true}) {
                out << (first ? "" : ", ") << "\"" << (lead ? "lead" : "clean") << (highRes ? "_high_res" : "_as_programmed")
                    << "_dbc\": [";
                first = false;
                for (std::size_t f = 0; f < kAliasFrequencies.size(); ++f) {
                    const double median = aliasMedian(table, lead, highRes, f);
                    // JSON has no NaN, so a group without any program is written as null.
                    out << (f ? ", " : "") << (std::isnan(median) ? std::string("null") : jsonNumber(median));
                }
                out << "]";
            }
        out << "}}" << (t + 1 < tables.size() ? "," : "") << "\n";
    }
    out << "  ]\n}\n";
    // Returns the stream's state after the last write, so a write that fails anywhere gives false,
    // not only a failed open.
    return bool(out);
}

} // namespace bench
