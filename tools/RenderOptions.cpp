/*
 * Turns the tool's argument vector into a RenderOptions value and supplies the help text. Each
 * argument is matched against a chain of option names. A long option may carry its value after
 * '=', otherwise the value is the next argument, and two small lambdas decide whether a value is
 * taken or refused. Numeric values go through whole-string parsers and are range-checked against
 * the header's limits, while program and parameter names are only stored. After the loop, the
 * leftover positional arguments become batch inputs, an IN OUT pair, or nothing for runs that only
 * query or save state.
 */
#include "tools/RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace host {

namespace {

// A whole-string decimal number; no trailing characters, finite.
bool parseNumber(const std::string& text, double& value)
{
    // An empty text is refused first: strtod would consume nothing, leaving end at the start,
    // which for an empty string equals the end, so it would pass as 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    // errno is cleared because strtod sets it only on a range error, so a stale value from an
    // earlier call would otherwise reject a good number.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // "1e999" fails on ERANGE, "nan" and "inf" parse fully but fail isfinite, and "0.5x" leaves
    // end on the 'x'. Leading whitespace is skipped by strtod, so " 0.5" is accepted.
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

// Base-10 counterpart with the same whole-string rule. An overflowing text such as
// "99999999999999999999" sets ERANGE and is refused. A sign is accepted, and callers check the
// range.
bool parseInteger(const std::string& text, long long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end == text.c_str() + text.size();
}

} // namespace

// One string literal. The sentence naming the supported containers is picked at compile time by
// SELVARINE_HAVE_SNDFILE, so it matches what the build's AudioFile code can write.
const char* renderUsage()
{
    return "usage: selvarine-render [options] IN OUT\n"
           "       selvarine-render [options] IN... --out-dir DIR\n"
           "       selvarine-render [options] --info | --list-programs | --list-params | --chunk-out FILE\n"
           "                        | --save-preset FILE | --save-bank FILE\n"
           "\n"
           "Runs audio files through a VST 2.4 plug-in (by default the OrvandelSelvarine\n"
           "plug-in beside this tool or built with it). Mono input feeds both plug-in inputs;\n"
           "the output is written as 32-bit float in the container named by OUT's extension\n"
#if SELVARINE_HAVE_SNDFILE
           "(wav, aiff, flac, ogg, ...).\n"
#else
           "(this build reads and writes WAV files only).\n"
#endif
           "\n"
           "Plug-in state, applied in this order:\n"
           "  --chunk-in FILE     restore a state chunk (the whole bank; one program with --single)\n"
           "  --bank FILE.sxb     load a bank file (names, values and flags of all programs)\n"
           "  --program N|NAME    select a program by number (from 1, as hosts count) or\n"
           "                      by name (in any case)\n"
           "  --preset FILE.sxp   load a preset file into the current program\n"
           "  --set \"NAME=V\"      set a parameter (exact name, 0 <= V <= 1); repeatable\n"
           "  --ir FILE.wav       the current program's impulse response (\"empty\" for none)\n"
           "Files written once all of the above is applied:\n"
           "  --chunk-out FILE    save the state chunk (the whole bank; one program with --single)\n"
           "  --save-preset FILE.sxp  save the current program (it takes the file's name)\n"
           "  --save-bank FILE.sxb    save all programs\n"
           "  --single            chunks hold the current program only (default: whole bank)\n"
           "\n"
           "Processing:\n"
           "  --plugin PATH       plug-in binary to load\n"
           "  --rate HZ           processing sample rate (default: the input's rate; no resampling)\n"
           "  --block N           frames per process call (default 512)\n"
           "  --double            process in 64-bit floating point\n"
           "  --tempo BPM         tempo reported to the plug-in (default 120)\n"
           "  --tail SECONDS      silence appended to the input to let reverb ring out\n"
           "Output:\n"
           "  --pcm16, --pcm24    write 16- or 24-bit integer samples instead of float\n"
           "  --normalize DB      scale the output so that its peak is DB dBFS (-120 to 0)\n"
           "  --trim-tail         cut the end of the output once it stays below -90 dBFS\n"
           "Batch:\n"
           "  -o, --out-dir DIR   process every IN into DIR, each output named after its input\n"
           "                      (DIR and its parents are created when missing)\n"
           "  --jobs N            files processed at once, one plug-in instance each\n"
           "                      (default: the number of processor cores)\n"
           "  --quiet             no progress display (it is shown only when standard error\n"
           "                      is a terminal)\n"
           "Queries:\n"
           "  --info              show the plug-in's identity, counts and flags\n"
           "  --list-programs     list the programs by number\n"
           "  --list-params       list the parameters with value and display text\n"
           "  --help              show this text\n"
           "\n"
           "Every output file and folder is checked before the first file is processed. In a\n"
           "batch a file that fails is reported and the others go on; the exit status is 0\n"
           "when everything succeeded, 1 when anything failed and 2 for a malformed command line.\n";
}

bool parseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error)
{
    // Reset on every call so that a reused RenderOptions starts from its defaults. When parsing
    // fails, the fields set before the bad argument stay filled.
    options = RenderOptions{};
    std::vector<std::string> positional;

    // Index 0 is the program's own name and is skipped.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string inlineValue;
        bool hasInlineValue = false;
        // Only arguments beginning with "--" are split, at the first '='. "--rate=48000" becomes
        // "--rate" with "48000", and "--set=Gain=0.5" carries "Gain=0.5", which the --set branch
        // splits again. "-o=dir" is not split and ends as an unknown option.
        if (arg.rfind("--", 0) == 0) {
            const std::size_t equals = arg.find('=');
            if (equals != std::string::npos) {
                inlineValue = arg.substr(equals + 1);
                arg.resize(equals);
                hasInlineValue = true;
            }
        }

        // Fetches the value of an option that takes one.
        auto value = [&](std::string& out) {
            // An inline value wins even when empty, as in "--plugin=", and then reaches the
            // emptiness checks of each branch.
            if (hasInlineValue) {
                out = inlineValue;
                return true;
            }
            // Without an inline value, the next argument is consumed by advancing the loop index.
            // "--rate -5" therefore takes "-5" as the value rather than as an option.
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        // Flags refuse an inline value, so "--quiet=1" is an error. Repeating a flag only sets it
        // again.
        auto flag = [&](bool& out) {
            if (hasInlineValue) {
                error = "option " + arg + " takes no value";
                return false;
            }
            out = true;
            return true;
        };

        // Scratch text for options that are validated before they are stored.
        std::string text;
        // For options that store one value, a later occurrence overwrites an earlier one. --set
        // appends instead.
        if (arg == "--help" || arg == "-h") {
            if (!flag(options.showHelp))
                return false;
        } else if (arg == "--plugin") {
            if (!value(options.pluginPath))
                return false;
            if (options.pluginPath.empty()) {
                error = "--plugin needs a path";
                return false;
            }
        } else if (arg == "--program") {
            if (!value(text))
                return false;
            if (text.empty()) {
                error = "--program needs a number or a name";
                return false;
            }
            // Kept as text. Whether it is a number or a name is decided only once the plug-in's
            // program names are known.
            options.program = text;
        } else if (arg == "--set") {
            if (!value(text))
                return false;
            // The last '=' separates name and value, so a name may itself hold '='.
            const std::size_t equals = text.rfind('=');
            // equals == 0 means an empty name, as in "=0.5". A text with no '=' at all is refused
            // the same way.
            if (equals == std::string::npos || equals == 0) {
                error = "--set expects \"Parameter Name=value\", got \"" + text + "\"";
                return false;
            }
            double number = 0.0;
            // "A=B=0.25" splits at the last '=' into the name "A=B" and the value "0.25".
            const std::string valueText = text.substr(equals + 1);
            if (!parseNumber(valueText, number)) {
                error = "--set " + text.substr(0, equals) + ": \"" + valueText + "\" is not a number";
                return false;
            }
            // Checked in double before the narrowing to float. Both ends are inclusive, so "0" and
            // "1" pass.
            if (number < 0.0 || number > 1.0) {
                error = "--set " + text.substr(0, equals) + ": value " + valueText + " is outside 0..1";
                return false;
            }
            options.settings.push_back({text.substr(0, equals), static_cast<float>(number)});
        } else if (arg == "--rate") {
            double rate = 0.0;
            if (!value(text))
                return false;
            // The bounds are inclusive. "44.1k" fails the whole-string rule before any range test.
            if (!parseNumber(text, rate) || rate < kMinSampleRate || rate > kMaxSampleRate) {
                error = "--rate expects a sample rate from 1000 to 768000 Hz, got \"" + text + "\"";
                return false;
            }
            options.sampleRate = rate;
        } else if (arg == "--block") {
            long long frames = 0;
            if (!value(text))
                return false;
            // Parsed as long long and range-checked before the cast below, so a value too large
            // for int is refused instead of wrapping. 1 << 20 is 1048576 frames.
            if (!parseInteger(text, frames) || frames < 1 || frames > kMaxBlockSize) {
                error = "--block expects a whole number of frames from 1 to " + std::to_string(kMaxBlockSize) +
                        ", got \"" + text + "\"";
                return false;
            }
            options.blockSize = static_cast<int>(frames);
        } else if (arg == "--double") {
            if (!flag(options.doublePrecision))
                return false;
        } else if (arg == "--tempo") {
            if (!value(text))
                return false;
            // Parses straight into options.tempo, so after a failure the field holds the bad
            // value, but the call returns false anyway. 0 is excluded and 999 is allowed.
            if (!parseNumber(text, options.tempo) || options.tempo <= 0.0 || options.tempo > kMaxTempo) {
                error = "--tempo expects beats per minute above 0 and up to 999, got \"" + text + "\"";
                return false;
            }
        } else if (arg == "--tail") {
            if (!value(text))
                return false;
            // 0 seconds is allowed and means no appended silence.
            if (!parseNumber(text, options.tailSeconds) || options.tailSeconds < 0.0 ||
                options.tailSeconds > kMaxTailSeconds) {
                error = "--tail expects seconds from 0 to 3600, got \"" + text + "\"";
                return false;
            }
        } else if (arg == "--pcm16" || arg == "--pcm24") {
            // flag() needs a bool to set, and this one is discarded. Only the encoding is kept, so
            // the last of --pcm16 and --pcm24 wins.
            bool set = false;
            if (!flag(set))
                return false;
            options.encoding = arg == "--pcm16" ? SampleEncoding::Pcm16 : SampleEncoding::Pcm24;
        } else if (arg == "--info") {
            if (!flag(options.showInfo))
                return false;
        } else if (arg == "--list-programs") {
            if (!flag(options.listPrograms))
                return false;
        } else if (arg == "--list-params") {
            if (!flag(options.listParameters))
                return false;
        } else if (arg == "--chunk-out" || arg == "--chunk-in") {
            // The reference picks the field that receives the value, so both options share the
            // empty-name check.
            std::string& target = arg == "--chunk-out" ? options.chunkOut : options.chunkIn;
            if (!value(target))
                return false;
            if (target.empty()) {
                error = arg + " needs a file name";
                return false;
            }
        } else if (arg == "--preset" || arg == "--bank" || arg == "--save-preset" || arg == "--save-bank" ||
                   arg == "--ir") {
            // The final branch can only be --ir, since the enclosing test admits exactly five
            // names.
            std::string& target = arg == "--preset"        ? options.presetIn
                                  : arg == "--bank"        ? options.bankIn
                                  : arg == "--save-preset" ? options.presetOut
                                  : arg == "--save-bank"   ? options.bankOut
                                                           : options.responsePath;
            if (!value(target))
                return false;
            if (target.empty()) {
                error = arg + " needs a file name";
                return false;
            }
        } else if (arg == "--out-dir" || arg == "-o") {
            if (!value(options.outDir))
                return false;
            if (options.outDir.empty()) {
                error = arg + " needs a folder";
                return false;
            }
        } else if (arg == "--jobs") {
            long long jobs = 0;
            if (!value(text))
                return false;
            // Same long long range check as --block, here limited to 1..256.
            if (!parseInteger(text, jobs) || jobs < 1 || jobs > kMaxJobs) {
                error = "--jobs expects a whole number from 1 to " + std::to_string(kMaxJobs) + ", got \"" + text +
                        "\"";
                return false;
            }
            options.jobs = static_cast<int>(jobs);
        } else if (arg == "--quiet" || arg == "-q") {
            if (!flag(options.quiet))
                return false;
        } else if (arg == "--normalize") {
            double db = 0.0;
            if (!value(text))
                return false;
            if (!parseNumber(text, db) || db < kMinNormalizeDb || db > kMaxNormalizeDb) {
                error = "--normalize expects a peak level from -120 to 0 dBFS, got \"" + text + "\"";
                return false;
            }
            options.normalizeDb = db;
        } else if (arg == "--trim-tail") {
            if (!flag(options.trimTail))
                return false;
        } else if (arg == "--single") {
            if (!flag(options.singleProgramChunk))
                return false;
        } else if (arg == "--") {
            // "--" ends option parsing. Every later argument, even "-x", becomes positional, and
            // the outer loop ends because i has reached argc.
            for (++i; i < argc; ++i)
                positional.emplace_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg + " (see --help)";
            return false;
        } else {
            positional.push_back(arg);
        }
    }

    // Help skips the file-count checks, but unknown or malformed options have already failed in
    // the loop above.
    if (options.showHelp)
        return true;

    // Runs that only report or save plug-in state may have no files at all.
    const bool queryOnly = options.showInfo || options.listPrograms || options.listParameters ||
                           !options.chunkOut.empty() || !options.presetOut.empty() || !options.bankOut.empty();
    // The mode is set by the presence of --out-dir alone. With it, any number of positionals (even
    // exactly two) are all inputs.
    if (options.batch()) {
        if (positional.empty()) {
            error = "--out-dir needs at least one input file";
            return false;
        }
        for (const std::string& name : positional)
            if (name.empty()) {
                error = "input file names must not be empty";
                return false;
            }
        options.inputs = positional;
    } else if (positional.size() == 2) {
        if (positional[0].empty() || positional[1].empty()) {
            error = "input and output file names must not be empty";
            return false;
        }
        options.input = positional[0];
        options.output = positional[1];
    } else if (positional.empty()) {
        // An empty positional list is an error only when nothing else was asked for.
        if (!queryOnly) {
            error = "missing input and output files (see --help)";
            return false;
        }
    } else if (positional.size() == 1) {
        error = "missing output file after \"" + positional[0] + "\"";
        return false;
    } else {
        error = "too many file arguments: expected IN OUT (several inputs need --out-dir DIR)";
        return false;
    }
    return true;
}

} // namespace host
