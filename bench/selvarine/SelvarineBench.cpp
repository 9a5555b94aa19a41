// selvarine-bench: performance figures of the built plug-in, taken through
// its real entry point the way a host takes them. See usageText() for the
// modes and options.

#include "bench/selvarine/AliasSurvey.h"
#include "bench/selvarine/BenchOptions.h"
#include "bench/selvarine/BenchReport.h"
#include "bench/selvarine/BenchRig.h"
#include "bench/selvarine/BlockBenchmarks.h"
#include "bench/selvarine/Measurements.h"
#include "bench/selvarine/RenderDigest.h"
#include "bench/selvarine/WriterLatency.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

#ifndef SELVARINE_DEFAULT_PLUGIN
// The file name of the plug-in looked for next to this tool when no plug-in path is given; a build
// can define it differently.
#define SELVARINE_DEFAULT_PLUGIN "OrvandelSelvarine.so"
#endif

namespace {

// The plug-in built beside this tool: the build records its location relative
// to the tool's folder.
std::string defaultPluginPath()
{
    // Resolves the name against the tool's own folder and normalises the result, so running the
    // tool from another working directory still finds the plug-in.
    const std::filesystem::path tool = host::executablePath();
    return (tool.parent_path() / SELVARINE_DEFAULT_PLUGIN).lexically_normal().string();
}

// A private folder for the test response, removed on exit.
class ScratchFolder {
public:
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder with a unique name; on
    // failure path stays empty, which main checks before writing into it.
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "selvarine-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    // remove_all with an error_code does not throw from the destructor; a failed removal is
    // ignored.
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string path; // empty when the folder could not be made
};

// Surveys each requested rate in order and prints its table as soon as it is done. The first
// failure stops the run with status 1, after any earlier tables were already printed and without
// writing JSON.
int runAlias(const host::PluginLibrary& library, const bench::BenchOptions& options, const std::string& commandLine)
{
    std::vector<bench::AliasTable> tables;
    for (double rate : options.rates) {
        bench::AliasTable table;
        std::string error;
        if (!bench::surveyAlias(library, options, rate, table, error)) {
            std::cerr << "selvarine-bench: " << error << "\n";
            return 1;
        }
        bench::printAliasTable(std::cout, table);
        tables.push_back(std::move(table));
    }
    if (!options.jsonPath.empty()) {
        if (!bench::writeAliasJson(options.jsonPath, tables, options.pluginPath, commandLine)) {
            std::cerr << "selvarine-bench: cannot write " << options.jsonPath << "\n";
            return 1;
        }
        std::cout << "JSON written to " << options.jsonPath << "\n";
    }
    return 0;
}

// Runs every combination of program, rate, high-res flag and cabinet mode, with cabinet mode
// varying fastest, on one rig that each measureCase reconfigures. loadAfter is read after the last
// case and before the summary, so both the summary and the JSON carry it.
int runReport(const host::PluginLibrary& library, const bench::BenchOptions& options, bench::MachineNote& note,
              const std::string& responsePath)
{
    std::string error;
    std::unique_ptr<bench::BenchRig> rig = bench::BenchRig::create(library, error);
    if (!rig) {
        std::cerr << "selvarine-bench: " << error << "\n";
        return 1;
    }
    bench::printHeader(std::cout, note, options);
    std::vector<bench::CaseResult> results;
    for (int program : options.programs)
        for (double rate : options.rates)
            for (bool highRes : options.highRes)
                for (int cabMode : options.cabModes) {
                    results.push_back(bench::measureCase(*rig, {program, rate, highRes, cabMode}, options, responsePath));
                    bench::printRow(std::cout, results.back());
                }
    note.loadAfter = bench::loadAverage();
    bench::printSummary(std::cout, results, note);
    if (!options.jsonPath.empty()) {
        if (!bench::writeJson(options.jsonPath, results, note, options)) {
            std::cerr << "selvarine-bench: cannot write " << options.jsonPath << "\n";
            return 1;
        }
        std::cout << "JSON written to " << options.jsonPath << "\n";
    }
    return 0;
}

} // namespace

// Exit status is 2 for unusable arguments (parsing or unrecognised benchmark flags), 1 for any
// failure while loading, writing or measuring, and 0 otherwise.
int main(int argc, char** argv)
{
    bench::BenchOptions options;
    std::string error;
    bool help = false;
    if (!bench::parseOptions(argc, argv, options, error, help)) {
        std::cerr << "selvarine-bench: " << error << "\n\n" << bench::usageText();
        return 2;
    }
    if (help) {
        std::cout << bench::usageText();
        return 0;
    }
    if (options.pluginPath.empty())
        options.pluginPath = defaultPluginPath();

    host::PluginLibrary library;
    if (!library.load(options.pluginPath)) {
        std::cerr << "selvarine-bench: " << library.error() << "\n";
        return 1;
    }

    // The scratch folder lives until main returns, so its files stay available to every mode; the
    // test response is written before dispatch, so every mode needs a writable temporary folder.
    ScratchFolder scratch;
    const std::string responsePath = scratch.path + "/response.wav";
    if (scratch.path.empty() || !bench::writeTestResponse(responsePath, error)) {
        std::cerr << "selvarine-bench: cannot write the test response: " << error << "\n";
        return 1;
    }

    switch (options.mode) {
    case bench::Mode::Digest: {
        std::ofstream file;
        // Without a digest path the digest goes to standard output; a path that cannot be opened
        // fails before any rendering.
        if (!options.digestPath.empty()) {
            file.open(options.digestPath);
            if (!file) {
                std::cerr << "selvarine-bench: cannot write " << options.digestPath << "\n";
                return 1;
            }
        }
        if (!bench::writeDigest(library, options, responsePath, options.digestPath.empty() ? std::cout : file, error)) {
            std::cerr << "selvarine-bench: " << error << "\n";
            return 1;
        }
        return 0;
    }
    case bench::Mode::Difference: {
        host::PluginLibrary other;
        if (!other.load(options.otherPluginPath)) {
            std::cerr << "selvarine-bench: " << other.error() << "\n";
            return 1;
        }
        if (!bench::writeDifference(library, other, options, responsePath, std::cout, error)) {
            std::cerr << "selvarine-bench: " << error << "\n";
            return 1;
        }
        return 0;
    }
    // Builds a fresh argument vector of the program name plus the options' benchmark arguments;
    // the pointers refer to strings in options, which outlive the run. Initialize removes the
    // flags it knows and lowers count, so anything left is unrecognised.
    case bench::Mode::Google: {
        std::vector<char*> args{argv[0]};
        for (std::string& arg : options.googleArgs)
            args.push_back(arg.data());
        int count = int(args.size());
        benchmark::Initialize(&count, args.data());
        if (benchmark::ReportUnrecognizedArguments(count, args.data()))
            return 2;
        bench::registerBlockBenchmarks(library, options);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    // A quick throughput check of only the first program, rate, high-res flag and cabinet mode.
    // The call count is truncated, with at least one call, e.g. 10 s at 48 kHz gives 937 calls of
    // 512 frames (479744 frames).
    case bench::Mode::Run: {
        std::unique_ptr<bench::BenchRig> rig = bench::BenchRig::create(library, error);
        if (!rig) {
            std::cerr << "selvarine-bench: " << error << "\n";
            return 1;
        }
        const bench::BenchCase first{options.programs.front(), options.rates.front(), options.highRes.front(),
                                     options.cabModes.front()};
        rig->configure(first);
        const long calls = std::max(1L, long(options.rtfSeconds * first.rate / 512.0));
        const double start = bench::threadCpuSeconds();
        for (long i = 0; i < calls; ++i)
            rig->process(512);
        const double cpu = bench::threadCpuSeconds() - start;
        std::cout << first.label() << ": " << calls * 512 << " frames, real-time factor "
                  << (double(calls) * 512.0 / first.rate) / cpu << "\n";
        return 0;
    }
    case bench::Mode::WriterLatency: {
        bench::WriterLatency latency;
        if (!bench::measureWriterLatency(library, options.writerSeconds, scratch.path + "/long-response.wav", latency,
                                         error)) {
            std::cerr << "selvarine-bench: " << error << "\n";
            return 1;
        }
        bench::printWriterLatency(std::cout, latency);
        return 0;
    }
    // Both need the machine description built below, so they leave the switch instead of
    // returning.
    case bench::Mode::Alias:
    case bench::Mode::Report:
        break;
    }

    bench::MachineNote note = bench::describeMachine();
    note.pluginPath = options.pluginPath;
    // The arguments are joined with single spaces and no quoting, for display and the JSON record.
    for (int i = 0; i < argc; ++i) {
        if (i > 0)
            note.commandLine += ' ';
        note.commandLine += argv[i];
    }
    if (options.mode == bench::Mode::Alias)
        return runAlias(library, options, note.commandLine);
    return runReport(library, options, note, responsePath);
}
