/*
 * Turns argv into a BenchOptions. parseOptions() walks the arguments once: each flag either sets a
 * mode or consumes the next argument as its value. List values go to the helpers in the anonymous
 * namespace, which split on commas and check every piece. Range checks that depend on the option
 * (program indices, rates, durations, counts) stay in parseOptions(). Defaults that depend on the
 * mode and on --quick are applied only after the whole line is read, so they see the final mode
 * wherever its flag stood. usageText() describes the same flags for --help.
 */
#include "bench/selvarine/BenchOptions.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <sstream>

namespace bench {

namespace {

// getline stops at each comma. So "1,,2" gives an empty middle piece, a trailing comma adds no
// piece, and empty text gives no pieces at all, which the list parsers then treat as failure.
std::vector<std::string> splitCommas(const std::string& text)
{
    std::vector<std::string> pieces;
    std::stringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, ','))
        pieces.push_back(piece);
    return pieces;
}

// from_chars reads base 10 and takes an optional leading minus, but not a plus sign or spaces.
// Trailing characters fail through the ptr == end check, and values beyond int fail with
// result_out_of_range.
bool parseInt(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// strtod accepts leading spaces and words such as "inf". The end check rejects trailing text, and
// value > 0.0 rejects zero, negatives and NaN. "inf" still passes, so callers bound the value from
// above. `value` is written even when the result is false.
bool parsePositive(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && value > 0.0;
}

// "off,on" or "0,1" style lists of two-way switches.
bool parseSwitchList(const std::string& text, std::vector<bool>& values)
{
    // Clearing first means a failed parse leaves a partial list, not the previous one.
    values.clear();
    for (const std::string& piece : splitCommas(text)) {
        if (piece == "off" || piece == "0")
            values.push_back(false);
        else if (piece == "on" || piece == "1")
            values.push_back(true);
        else
            return false;
    }
    return !values.empty();
}

} // namespace

// The search for '-' starts at index 1, so a leading minus stays part of the number. "-3" is one
// value, "-3-5" expands to -3..5, and "5-3" fails because last < first. "10-12" gives 10, 11 and
// 12, and duplicates such as "1,1" are kept. Negative values pass here; callers check the range.
bool parseIntList(const std::string& text, std::vector<int>& values)
{
    values.clear();
    for (const std::string& piece : splitCommas(text)) {
        const std::size_t dash = piece.find('-', 1);
        int first = 0, last = 0;
        if (dash == std::string::npos) {
            if (!parseInt(piece, first))
                return false;
            last = first;
        } else if (!parseInt(piece.substr(0, dash), first) || !parseInt(piece.substr(dash + 1), last) || last < first) {
            return false;
        }
        for (int v = first; v <= last; ++v)
            values.push_back(v);
    }
    return !values.empty();
}

// Returns a string literal, so the pointer stays valid for the whole run.
const char* usageText()
{
    return "usage: selvarine-bench [options]\n"
           "       selvarine-bench --digest [options]\n"
           "       selvarine-bench --gbench [options] [-- google-benchmark options]\n"
           "\n"
           "Loads the plug-in through VSTPluginMain like a host and measures it for every\n"
           "program, sample rate, \"High Res.\" setting and cabinet mode of the matrix:\n"
           "real-time factor and ns per sample (thread CPU time, one thread), the worst and\n"
           "99.9th-percentile cost of 32-, 64- and 512-sample host blocks as a fraction of\n"
           "their real-time budget (wall clock per block), and the cost of a program change,\n"
           "a cabinet rebuild (\"Mic 1 Pos\") and a state chunk load with and without a\n"
           "user impulse response.\n"
           "\n"
           "  --plugin PATH         plug-in binary (default: the one built beside the tool)\n"
           "  --programs LIST       programs, e.g. 0,5,10-12 (default: all 24)\n"
           "  --rates LIST          host rates in Hz (default: 44100,48000,88200,96000)\n"
           "  --rate R              the same, one rate\n"
           "  --highres LIST        off,on (default: both)\n"
           "  --cab LIST            CAB type 0 (mono), 1 (stereo) (default: both)\n"
           "  --seconds S           audio per real-time-factor run (default 2)\n"
           "  --block-seconds S     audio per block-size run (default 4)\n"
           "  --repeats N           timed repetitions of each writer action (default 5)\n"
           "  --quick               CI smoke run: programs 0 and 20, 44100 and 96000 Hz,\n"
           "                        short runs (a few seconds in all)\n"
           "  --json FILE           also write the results as JSON\n"
           "  --digest              instead of timing, print a checksum of a fixed render\n"
           "                        per case (double and float processing, with a cabinet\n"
           "                        rebuild and a user response load during the render)\n"
           "  --digest-seconds S    audio per digest render (default 3)\n"
           "  --out FILE            write the digest to FILE instead of standard output\n"
           "  --difference OTHER    render the digest's cases (64-bit processing) with the\n"
           "                        plug-in and with OTHER and print the largest difference\n"
           "                        between their outputs per case and over all (dBFS)\n"
           "  --gbench              run the block-level cases through Google Benchmark\n"
           "                        (default matrix: the quick one); arguments after -- go\n"
           "                        to Google Benchmark (e.g. --benchmark_filter=...)\n"
           "  --alias               instead of timing, measure aliasing: each program renders\n"
           "                        a -6 dBFS sine at 997, 2999 and 4999 Hz with \"High Res.\"\n"
           "                        as programmed and engaged; the table gives the strongest\n"
           "                        component off the harmonic grid in dBc, and the medians\n"
           "                        of the lead and clean programs (default rate: 44100;\n"
           "                        --rates, --programs and --json apply)\n"
           "  --writer-latency      time setParameter on the audio thread (50th, 99th, 99.9th\n"
           "                        percentile, worst) while a user thread moves a microphone,\n"
           "                        changes programs and restores a chunk naming a long WAV\n"
           "                        response every 20 ms; then the time until a cabinet change\n"
           "                        set on the audio thread is heard\n"
           "  --writer-seconds S    duration of the writer-latency run (default 10)\n"
           "  --run                 only process the first case of the matrix for --seconds of\n"
           "                        audio in 512-frame calls (for profilers: callgrind, perf)\n"
           "  --help                show this text\n";
}

// Fields not named on the line keep what `options` already held, and a false return can leave
// earlier fields already changed. --help returns at once, before any mode-dependent defaults are
// applied.
bool parseOptions(int argc, char** argv, BenchOptions& options, std::string& error, bool& help)
{
    help = false;
    bool programsGiven = false, ratesGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument as this flag's value by advancing i, so the loop skips it. At
        // the end of argv it fills `error` instead and returns false.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = "missing value after " + arg;
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        } else if (arg == "--") {
            for (++i; i < argc; ++i)
                options.googleArgs.emplace_back(argv[i]);
        } else if (arg == "--quick") {
            options.quick = true;
        } else if (arg == "--digest") {
            // Mode flags overwrite one another, so the last one on the line wins.
            options.mode = Mode::Digest;
        } else if (arg == "--difference") {
            options.mode = Mode::Difference;
            if (!value(options.otherPluginPath))
                return false;
        } else if (arg == "--writer-latency") {
            options.mode = Mode::WriterLatency;
        } else if (arg == "--alias") {
            options.mode = Mode::Alias;
        } else if (arg == "--run") {
            options.mode = Mode::Run;
        } else if (arg == "--gbench") {
            options.mode = Mode::Google;
        } else if (arg == "--plugin") {
            if (!value(options.pluginPath))
                return false;
        } else if (arg == "--json") {
            if (!value(options.jsonPath))
                return false;
        } else if (arg == "--out") {
            if (!value(options.digestPath))
                return false;
        } else if (arg == "--programs") {
            if (!value(text))
                return false;
            if (!parseIntList(text, options.programs) ||
                std::any_of(options.programs.begin(), options.programs.end(), [](int p) { return p < 0 || p > 23; })) {
                error = "--programs wants indices 0..23, e.g. 0,5,10-12";
                return false;
            }
            programsGiven = true;
        } else if (arg == "--rates" || arg == "--rate") {
            if (!value(text))
                return false;
            // The default list is replaced, not extended; --rate is the same flag under another
            // name.
            options.rates.clear();
            for (const std::string& piece : splitCommas(text)) {
                double rate = 0.0;
                if (!parsePositive(piece, rate) || rate < 8000.0 || rate > 384000.0) {
                    error = "--rates wants rates in Hz between 8000 and 384000";
                    return false;
                }
                options.rates.push_back(rate);
            }
            // An empty value yields no pieces and leaves ratesGiven false, so the mode defaults
            // below may still set the rates.
            ratesGiven = !options.rates.empty();
        } else if (arg == "--highres") {
            if (!value(text))
                return false;
            if (!parseSwitchList(text, options.highRes)) {
                error = "--highres wants off, on or off,on";
                return false;
            }
        } else if (arg == "--cab") {
            if (!value(text))
                return false;
            if (!parseIntList(text, options.cabModes) ||
                std::any_of(options.cabModes.begin(), options.cabModes.end(), [](int c) { return c != 0 && c != 1; })) {
                error = "--cab wants 0, 1 or 0,1";
                return false;
            }
        } else if (arg == "--seconds" || arg == "--block-seconds" || arg == "--digest-seconds" ||
                   arg == "--writer-seconds") {
            // The ternary below picks which field receives the value; any other name reaching this
            // branch is --digest-seconds. The 600 s ceiling also stops the "inf" that
            // parsePositive lets through.
            double seconds = 0.0;
            if (!value(text))
                return false;
            if (!parsePositive(text, seconds) || seconds > 600.0) {
                error = arg + " wants a duration in seconds (0 < S <= 600)";
                return false;
            }
            (arg == "--seconds"          ? options.rtfSeconds
             : arg == "--block-seconds" ? options.blockSeconds
             : arg == "--writer-seconds" ? options.writerSeconds
                                         : options.digestSeconds) = seconds;
        } else if (arg == "--repeats") {
            if (!value(text))
                return false;
            // parseInt rejects "5x" and the empty string, and the count must then lie in 1..1000.
            if (!parseInt(text, options.repeats) || options.repeats < 1 || options.repeats > 1000) {
                error = "--repeats wants a count 1..1000";
                return false;
            }
        } else if (arg.rfind("--benchmark_", 0) == 0) {
            // rfind at position 0 is a prefix test. Any argument starting with --benchmark_ passes
            // through whole, including a value written after =.
            options.googleArgs.push_back(arg); // Google Benchmark's own flags pass through
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }

    // The smaller default matrix of the quick run and of Google Benchmark.
    if (options.quick || options.mode == Mode::Google) {
        if (!programsGiven)
            options.programs = {0, 20};
        if (!ratesGiven)
            options.rates = {44100.0, 96000.0};
    }
    // This runs after the block above, so --alias --quick ends with rates {44100} while programs
    // stay {0, 20}.
    if (options.mode == Mode::Alias && !ratesGiven)
        options.rates = {44100.0};
    // std::min only shortens durations: --quick --seconds 5 runs 0.5 s, while --quick --seconds
    // 0.2 keeps 0.2 s.
    if (options.quick) {
        options.rtfSeconds = std::min(options.rtfSeconds, 0.5);
        options.blockSeconds = std::min(options.blockSeconds, 0.5);
        options.repeats = std::min(options.repeats, 1);
        options.digestSeconds = std::min(options.digestSeconds, 0.5);
        options.writerSeconds = std::min(options.writerSeconds, 1.0);
    }
    // This comes last, so a quick or Google run has already put {0, 20} in place. Only a list that
    // is still empty becomes all 24 programs.
    if (options.programs.empty())
        for (int p = 0; p < 24; ++p)
            options.programs.push_back(p);
    return true;
}

} // namespace bench
