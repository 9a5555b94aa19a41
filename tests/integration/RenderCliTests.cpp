// selvarine-render run as a user runs it: exit status, messages, the files it
// writes, the host call sequence it drives, and (when this tree builds it) the
// product's plug-in through it.

#include "TestWorkDir.h"
#include "host/AudioFile.h"

#include <gtest/gtest.h>

#include <ostream>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// One run of the render tool, as seen from the shell.
struct ToolRun {
    // -1 also when popen itself fails.
    int status;         // exit status, -1 if the tool did not exit normally
    std::string output; // stdout and stderr together
};

// Wraps the argument in single quotes for the shell. Each embedded quote becomes '\'' (close the
// quote, add an escaped quote, reopen), so it's becomes 'it'\''s'.
std::string quote(const std::string& arg)
{
    std::string quoted = "'";
    for (char c : arg)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// environment is put in front of the command unquoted, so callers can pass VAR=value assignments.
// The space after it keeps the command valid when it is empty.
ToolRun render(const std::vector<std::string>& args, const std::string& environment = "")
{
    std::string command = environment + " " + quote(SELVARINE_RENDER);
    for (const std::string& arg : args)
    {
        command += ' ';
        command += quote(arg);
    }
    // stderr is merged into the pipe, so error messages land in output along with stdout.
    command += " 2>&1";
    ToolRun run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.output.append(buffer, n);
    // pclose returns a wait status. A tool killed by a signal does not count as exited and is
    // reported as -1.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// All files go through the shared work folder helper.
std::string workPath(const std::string& name)
{
    return testing_support::workFile(name);
}

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string.
std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A short mono or stereo test signal written to the work folder.
std::string writeSignal(const std::string& name, int channels, std::size_t frames, double rate = 44100.0)
{
    // Channel c is a sine at 0.05 × (c + 1) radians per frame, so the two channels differ. The
    // amplitude starts at 0.4 and falls by a factor of e every 8000 frames (about 0.147 at frame
    // 8000), which stays well inside ±1.
    host::AudioBuffer buffer;
    buffer.sampleRate = rate;
    buffer.channels.assign(static_cast<std::size_t>(channels), std::vector<double>(frames));
    for (int c = 0; c < channels; ++c)
        for (std::size_t i = 0; i < frames; ++i)
            buffer.channels[static_cast<std::size_t>(c)][i] =
                0.4 * std::sin(0.05 * (c + 1) * static_cast<double>(i)) * std::exp(-static_cast<double>(i) / 8000.0);
    const std::string path = workPath(name);
    std::string error;
    // Written as 32-bit float, so the input read back already holds float-exact values. The float
    // and double pass-through checks rely on that.
    EXPECT_TRUE(host::writeAudioFile(path, buffer, host::SampleEncoding::Float32, error)) << error;
    return path;
}

// A failed read is reported by EXPECT and leaves the buffer empty.
host::AudioBuffer readSignal(const std::string& path)
{
    host::AudioBuffer buffer;
    std::string error;
    EXPECT_TRUE(host::readAudioFile(path, buffer, error)) << error;
    return buffer;
}

// ---------------------------------------------------------------- errors

struct ErrorCase {
    // Becomes the gtest case name.
    const char* label;
    std::vector<std::string> args;
    const char* message; // part of what the tool prints
};

// Test names show the case label rather than its bytes.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.label;
}

// One test per error case, all sharing one body.
class RenderErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RenderErrors, ExitNonZeroWithAMessage)
{
    const ErrorCase& c = GetParam();
    const ToolRun run = render(c.args);
    // Each case needs a non-zero status from a normal exit, the expected message, and no sanitizer
    // report in the output.
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.status, -1) << "the tool did not exit normally:\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << run.output;
}

// Called when the suite is instantiated, before any test runs, so the files it writes exist for
// every case.
std::vector<ErrorCase> errorCases()
{
    const std::string gain = TEST_GAIN_PLUGIN;
    const std::string in = writeSignal("error-in.wav", 1, 1000);
    const std::string out = workPath("error-out.wav");
    const std::string text = workPath("text.wav");
    // The temporary stream writes the text and closes at the end of the statement.
    std::ofstream(text) << "plain text";
    const std::string shortChunk = workPath("short.chunk");
    std::ofstream(shortChunk) << "too short";
    const std::string threeChannels = workPath("three.wav");
    {
        host::AudioBuffer buffer;
        buffer.channels.assign(3, std::vector<double>(10, 0.0));
        std::string error;
        host::writeAudioFile(threeChannels, buffer, host::SampleEncoding::Float32, error);
    }
    // Each case breaks one thing and keeps the rest valid. The test gain plug-in has 3 programs,
    // hence the range 1 to 3. The last case asks only for a chunk, with no audio files at all.
    return {
        {"missing_input", {"--plugin", gain, workPath("absent.wav"), out}, "cannot read audio file"},
        {"unreadable_input", {"--plugin", gain, text, out}, "cannot read audio file"},
        {"too_many_channels", {"--plugin", gain, threeChannels, out}, "only mono and stereo"},
        {"missing_plugin", {"--plugin", workPath("absent.so"), in, out}, "cannot load plug-in"},
        {"plugin_not_a_library", {"--plugin", text, in, out}, "cannot load plug-in"},
        {"plugin_without_entry", {"--plugin", TEST_NOT_A_PLUGIN, in, out}, "neither VSTPluginMain nor main"},
        {"plugin_returns_no_effect", {"--plugin", TEST_GAIN_NO_EFFECT_PLUGIN, in, out}, "returned no effect"},
        {"unknown_parameter", {"--plugin", gain, "--set", "Volume=0.5", in, out}, "no parameter is named \"Volume\""},
        {"unknown_program", {"--plugin", gain, "--program", "Loud", in, out}, "no program is named \"Loud\""},
        {"program_number_too_large", {"--plugin", gain, "--program", "4", in, out},
         "there is no program 4: programs are numbered 1 to 3"},
        {"value_above_one", {"--plugin", gain, "--set", "Gain=1.5", in, out}, "outside 0..1"},
        {"value_below_zero", {"--plugin", gain, "--set", "Gain=-0.5", in, out}, "outside 0..1"},
        {"bad_block", {"--plugin", gain, "--block", "0", in, out}, "--block"},
        {"bad_rate", {"--plugin", gain, "--rate", "abc", in, out}, "--rate"},
        {"bad_tempo", {"--plugin", gain, "--tempo", "-1", in, out}, "--tempo"},
        {"bad_tail", {"--plugin", gain, "--tail", "x", in, out}, "--tail"},
        {"unknown_option", {"--plugin", gain, "--fast", in, out}, "unknown option --fast"},
        {"missing_output", {"--plugin", gain, in}, "missing output file"},
        {"unknown_output_format", {"--plugin", gain, in, workPath("out.xyz")}, "cannot tell the audio format"},
        {"unwritable_output", {"--plugin", gain, in, workPath("no-such-dir/out.wav")}, "does not exist"},
        {"missing_chunk", {"--plugin", gain, "--chunk-in", workPath("absent.chunk"), in, out}, "cannot open chunk file"},
        {"rejected_chunk", {"--plugin", gain, "--chunk-in", shortChunk, in, out}, "rejected the chunk"},
        {"unwritable_chunk", {"--plugin", gain, "--chunk-out", workPath("no-such-dir/x.chunk")}, "cannot write chunk"},
    };
}

// Case names come from the labels, which use only identifier characters.
INSTANTIATE_TEST_SUITE_P(Cli, RenderErrors, ::testing::ValuesIn(errorCases()),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- with the test plug-in

TEST(RenderCli, AppliesProgramThenParametersAndWritesStereoFloat)
{
    // Mono input at 48 kHz, so both the rate and the channel handling are visible in the output.
    const std::string in = writeSignal("mono-in.wav", 1, 3000, 48000.0);
    const std::string out = workPath("gain-out.wav");
    // Program "Quiet" (gain 0.25), then Gain=0.75: the parameter wins (×1.5).
    const ToolRun run = render({"--plugin", TEST_GAIN_PLUGIN, "--program", "Quiet", "--set", "Gain=0.75", "--block", "77",
                            "--tail", "0.01", in, out});
    // A block size of 77 splits the 3480 frames into uneven blocks.
    ASSERT_EQ(run.status, 0) << run.output;

    const host::AudioBuffer input = readSignal(in);
    const host::AudioBuffer output = readSignal(out);
    EXPECT_EQ(output.sampleRate, 48000.0);
    ASSERT_EQ(output.numChannels(), 2);
    // A tail of 0.01 s at 48000 Hz adds 480 frames to the 3000 input frames.
    ASSERT_EQ(output.numFrames(), 3000u + 480u);
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < output.numFrames(); ++i) {
            // The expected value is computed as the plug-in does: the input narrowed to float,
            // times 1.5f, widened back. Both output channels come from the single input channel,
            // and tail frames must be exactly 0.
            const double expected = i < 3000 ? static_cast<double>(static_cast<float>(input.channels[0][i]) * 1.5f) : 0.0;
            ASSERT_EQ(output.channels[static_cast<std::size_t>(c)][i], expected) << "channel " << c << " frame " << i;
        }
}

TEST(RenderCli, DoublePrecisionAndIntegerOutputs)
{
    // Stereo input at the default 44100 Hz.
    const std::string in = writeSignal("stereo-in.wav", 2, 2000);
    const std::string floatOut = workPath("float-out.wav");
    const std::string doubleOut = workPath("double-out.wav");
    const std::string pcmOut = workPath("pcm16-out.wav");
    // No --program, so every render uses the plug-in's first program.
    ASSERT_EQ(render({"--plugin", TEST_GAIN_PLUGIN, in, floatOut}).status, 0);
    ASSERT_EQ(render({"--plugin", TEST_GAIN_PLUGIN, "--double", in, doubleOut}).status, 0);
    ASSERT_EQ(render({"--plugin", TEST_GAIN_PLUGIN, "--pcm16", in, pcmOut}).status, 0);

    const host::AudioBuffer input = readSignal(in);
    const host::AudioBuffer viaFloat = readSignal(floatOut);
    const host::AudioBuffer viaDouble = readSignal(doubleOut);
    const host::AudioBuffer viaPcm = readSignal(pcmOut);
    // Program "Unity": stereo passes through unchanged, channel by channel.
    EXPECT_EQ(viaFloat.channels, input.channels);
    // Exact equality holds for double as well, because the input file already holds float-exact
    // values.
    EXPECT_EQ(viaDouble.channels, input.channels);
    ASSERT_EQ(viaPcm.numFrames(), input.numFrames());
    // 16-bit output may differ from the input by one quantisation step, 1/32768.
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < input.numFrames(); ++i)
            ASSERT_NEAR(viaPcm.channels[static_cast<std::size_t>(c)][i], input.channels[static_cast<std::size_t>(c)][i],
                        1.0 / 32768.0);
    // A 44-byte header plus 2000 frames × 2 channels × 2 bytes = 8044 bytes.
    EXPECT_EQ(readText(pcmOut).size(), 44u + 2000u * 4u); // 16-bit stereo WAV
}

TEST(RenderCli, DrivesTheHostSequenceInOrder)
{
    const std::string log = workPath("sequence.log");
    // The log is removed before and after the chunk-writing run, so it holds only the calls of the
    // second run.
    std::remove(log.c_str());
    const std::string chunk = workPath("sequence.chunk");
    ASSERT_EQ(render({"--plugin", TEST_GAIN_PLUGIN, "--chunk-out", chunk}).status, 0);
    std::remove(log.c_str());

    const std::string in = writeSignal("sequence-in.wav", 1, 100);
    // --program 2 is a number from 1, so the log shows index 1. The log path is passed through the
    // environment, quoted for the shell.
    const ToolRun run = render({"--plugin", TEST_GAIN_PLUGIN, "--rate", "48000", "--block", "256", "--chunk-in", chunk,
                            "--program", "2", in, workPath("sequence-out.wav")},
                           "SELVARINE_TEST_PLUGIN_LOG=" + quote(log));
    ASSERT_EQ(run.status, 0) << run.output;
    // The exact call order, one line for the whole run: open, rate, block, chunk, program, resume,
    // process, suspend, close.
    EXPECT_EQ(readText(log), "open,rate48000,block256,setchunk,program1,mains1,process,mains0,close\n");
}

TEST(RenderCli, QueriesListTheTestPlugin)
{
    // --info prints labelled fields, each found as a substring.
    const ToolRun info = render({"--plugin", TEST_GAIN_PLUGIN, "--info"});
    ASSERT_EQ(info.status, 0) << info.output;
    for (const char* expected : {"Effect name:     Test Gain", "Unique ID:       TstG", "Programs:        3",
                                 "Parameters:      2", "Vendor version:  7", "entry VSTPluginMain",
                                 "can replacing, can double replacing, program chunks"})
        EXPECT_NE(info.output.find(expected), std::string::npos) << expected << "\n" << info.output;

    const ToolRun programs = render({"--plugin", TEST_GAIN_PLUGIN, "--program", "Silent", "--list-programs"});
    ASSERT_EQ(programs.status, 0) << programs.output;
    // With --program Silent the third line carries the * mark of the current program. Numbers are
    // listed from 1.
    EXPECT_EQ(programs.output, "  1  Unity\n  2  Quiet\n* 3  Silent\n");

    const ToolRun params = render({"--plugin", TEST_GAIN_PLUGIN, "--set", "Mute=0", "--list-params"});
    ASSERT_EQ(params.status, 0) << params.output;
    // The list shows the value after --set Mute=0 was applied.
    EXPECT_EQ(params.output, "#  Name  Value      Display\n"
                             "0  Gain  0.500000   0.500 x2\n"
                             "1  Mute  0.000000   0.000\n");
}

TEST(RenderCli, ChunkOutThenChunkInRestoresTheState)
{
    const std::string first = workPath("state-a.chunk");
    const std::string second = workPath("state-b.chunk");
    // The state chunk after choosing program 3 and setting Gain.
    ASSERT_EQ(render({"--plugin", TEST_GAIN_PLUGIN, "--program", "3", "--set", "Gain=0.125", "--chunk-out", first}).status,
              0);
    // A second run loads the chunk, chooses program 3 again and saves the chunk anew. The new
    // chunk must equal the first byte for byte, and Gain must still read 0.125.
    const ToolRun restored = render({"--plugin", TEST_GAIN_PLUGIN, "--chunk-in", first, "--program", "3", "--chunk-out",
                                 second, "--list-params"});
    ASSERT_EQ(restored.status, 0) << restored.output;
    EXPECT_NE(restored.output.find("0.125000"), std::string::npos) << restored.output;
    EXPECT_FALSE(readText(first).empty());
    // The empty check comes first, so that two failed, empty writes cannot pass as equal.
    EXPECT_EQ(readText(first), readText(second));
}

// A batch folder that is missing is made with its parents; one that cannot be
// made stops the run before any file is processed.
TEST(RenderCli, BatchCreatesItsOutputFolder)
{
    const std::string a = writeSignal("batch-a.wav", 1, 500);
    const std::string b = writeSignal("batch-b.wav", 2, 700);
    const std::string root = workPath("made");
    std::filesystem::remove_all(root);
    // The trailing slash marks a folder. Outputs keep their input file names inside it.
    const std::string dir = root + "/by/the/batch/";
    const ToolRun run = render({"--plugin", TEST_GAIN_PLUGIN, a, b, "-o", dir});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readSignal(dir + "batch-a.wav").numFrames(), 500u);
    EXPECT_EQ(readSignal(dir + "batch-b.wav").numFrames(), 700u);

    const std::string file = workPath("plain-file");
    std::ofstream(file) << "not a folder";
    // A regular file in the folder path means the folder cannot be made.
    const ToolRun blocked = render({"--plugin", TEST_GAIN_PLUGIN, a, "-o", file + "/out"});
    // Status 1 exactly, and the message quotes the folder that could not be made.
    EXPECT_EQ(blocked.status, 1) << blocked.output;
    EXPECT_NE(blocked.output.find("cannot create the output folder '" + file + "/out'"), std::string::npos)
        << blocked.output;
}

TEST(RenderCli, HelpExitsCleanly)
{
    // --help must exit 0 and print the usage line.
    const ToolRun run = render({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("usage: selvarine-render"), std::string::npos);
    // Every option is documented, and the state options in the order they are applied.
    for (const char* option : {"--out-dir DIR", "--jobs N", "--quiet", "--normalize DB", "--trim-tail",
                               "--save-preset", "--save-bank"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
    // The order check starts after the heading line and moves forward from each option it finds.
    std::size_t previous = run.output.find("applied in this order");
    ASSERT_NE(previous, std::string::npos) << run.output;
    for (const char* option : {"--chunk-in", "--bank", "--program", "--preset", "--set", "--ir"}) {
        // The two leading spaces and the trailing space make this match the option's own help
        // line.
        const std::size_t at = run.output.find("  " + std::string(option) + " ");
        ASSERT_NE(at, std::string::npos) << option;
        // Each option must appear after the one before it, which checks the listed apply order.
        EXPECT_GT(at, previous) << option;
        previous = at;
    }
}

// ---------------------------------------------------------------- with the product

#ifdef SELVARINE_PLUGIN

TEST(RenderCliProduct, InfoShowsTheProductIdentityFromTheDefaultPlugin)
{
    // No --plugin: the tool finds the plug-in built beside it.
    const ToolRun run = render({"--info"});
    ASSERT_EQ(run.status, 0) << run.output;
    // Identity and layout fields from the plug-in found beside the tool, with no --plugin
    // argument.
    for (const char* expected : {"Effect name:     Doxaro Orvandel Selvarine", "Unique ID:       DXOs",
                                 "Programs:        24", "Parameters:      44", "Inputs:          2",
                                 "Outputs:         2", "VST version:     2400"})
        EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
}

TEST(RenderCliProduct, ListsFactoryProgramsAndParameters)
{
    const ToolRun programs = render({"--plugin", SELVARINE_PLUGIN, "--list-programs"});
    ASSERT_EQ(programs.status, 0) << programs.output;
    // The first program is current by default and is marked with *.
    EXPECT_NE(programs.output.find("*  1  Clean Reverb\n"), std::string::npos) << programs.output;
    EXPECT_NE(programs.output.find("  24  Distant 2\n"), std::string::npos) << programs.output;

    // The value set by --set must show in the listing.
    const ToolRun params = render({"--plugin", SELVARINE_PLUGIN, "--set", "Mic 1 Pos=0.25", "--list-params"});
    ASSERT_EQ(params.status, 0) << params.output;
    EXPECT_NE(params.output.find("27  Mic 1 Pos"), std::string::npos) << params.output;
    // The raw value and its display text both read 0.25.
    EXPECT_NE(params.output.find("0.250000   0.250000"), std::string::npos) << params.output;
    EXPECT_NE(params.output.find("41  1 <--> 2"), std::string::npos) << params.output;
}

// --program as people type it: numbers as hosts list them (1 to 24), names
// in any case; anything else ends with status 1 and says what exists.
TEST(RenderCliProduct, ProgramNumbersAndNames)
{
    // output is searched as a substring, so it can be either a listing line or part of an error.
    struct Case {
        const char* program;
        int status;
        const char* output; // a line of --list-programs, or part of the message
    };
    // Number and name spellings of the same program must mark the same line. 0 and 25 are just
    // outside 1 to 24.
    const Case cases[] = {
        {"1", 0, "*  1  Clean Reverb\n"},
        {"24", 0, "* 24  Distant 2\n"},
        {"18", 0, "* 18  Stoner Age\n"},
        {"stoner age", 0, "* 18  Stoner Age\n"},
        {"CRACK AND CRUNCH", 0, "*  6  Crack and Crunch\n"},
        {"0", 1, "there is no program 0: programs are numbered 1 to 24"},
        {"25", 1, "there is no program 25: programs are numbered 1 to 24"},
        {"Stoner Ag", 1, "no program is named \"Stoner Ag\"; the closest names are \"Stoner Age\""},
        {"Springverbb", 1, "the closest names are \"Springverb\""},
    };
    for (const Case& c : cases) {
        const ToolRun run = render({"--plugin", SELVARINE_PLUGIN, "--program", c.program, "--list-programs"});
        EXPECT_EQ(run.status, c.status) << c.program << "\n" << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << c.program << "\n" << run.output;
    }
}

// Each factory program renders a mono input to a file.
TEST(RenderCliProduct, EveryFactoryProgramRendersFiniteAudio)
{
    const std::string in = writeSignal("product-in.wav", 1, 8000);
    for (int program = 1; program <= 24; ++program) {
        const std::string out = workPath("product-" + std::to_string(program) + ".wav");
        // Programs are passed as numbers from 1, as hosts list them.
        const ToolRun run = render({"--plugin", SELVARINE_PLUGIN, "--program", std::to_string(program), "--tail", "0.1",
                                in, out});
        ASSERT_EQ(run.status, 0) << "program " << program << "\n" << run.output;
        // A successful render prints nothing.
        EXPECT_EQ(run.output, "") << "program " << program;
        const host::AudioBuffer output = readSignal(out);
        ASSERT_EQ(output.numChannels(), 2);
        // Mono in, stereo out. A tail of 0.1 s at 44100 Hz adds 4410 frames.
        ASSERT_EQ(output.numFrames(), 8000u + 4410u);
        double energy = 0.0;
        for (const auto& channel : output.channels)
            for (double x : channel) {
                ASSERT_TRUE(std::isfinite(x)) << "program " << program;
                energy += x * x;
            }
        // Silence counts as a failure just as non-finite samples do.
        EXPECT_GT(energy, 0.0) << "program " << program << " is silent";
    }
}

TEST(RenderCliProduct, ProgramByNameAndChunkRoundTrip)
{
    const std::string bank = workPath("product-bank.chunk");
    const std::string again = workPath("product-bank-again.chunk");
    const std::string single = workPath("product-single.chunk");
    ASSERT_EQ(render({"--plugin", SELVARINE_PLUGIN, "--program", "Stoner Age", "--set", "Output=0.3", "--chunk-out",
                      bank})
                  .status,
              0);
    // Bank and single chunk sizes are both pinned. The bank size matches the lifecycle test on the
    // plug-in itself.
    EXPECT_EQ(readText(bank).size(), 11432u);
    ASSERT_EQ(render({"--plugin", SELVARINE_PLUGIN, "--program", "Stoner Age", "--single", "--chunk-out", single}).status,
              0);
    EXPECT_EQ(readText(single).size(), 476u);

    // Program 18, counted from 1, is the one the first run chose by name, and it gets the bank's
    // Output value back.
    const ToolRun restored = render({"--plugin", SELVARINE_PLUGIN, "--chunk-in", bank, "--program", "18", "--chunk-out",
                                 again, "--list-params"});
    ASSERT_EQ(restored.status, 0) << restored.output;
    // The saved bank must come back byte for byte after a round trip.
    EXPECT_EQ(readText(bank), readText(again));
    EXPECT_NE(restored.output.find("Output          0.300000"), std::string::npos) << restored.output;

    // A single-program chunk handed over as a bank is refused by the plug-in.
    const ToolRun wrong = render({"--plugin", SELVARINE_PLUGIN, "--chunk-in", single, "--info"});
    // --info with a single-program chunk still loads it as a bank, and the run must fail with the
    // plug-in's refusal.
    EXPECT_NE(wrong.status, 0);
    EXPECT_NE(wrong.output.find("rejected the chunk"), std::string::npos) << wrong.output;
}

// The renderer's --ir goes the plug-in's way and shows its texts: a refused
// file stops the run with the plug-in's reason; a chunk naming a file that
// is gone renders on without the response, after saying why.
TEST(RenderCliProduct, ResponseProblemsAreReportedWithThePluginsTexts)
{
    const std::string in = writeSignal("ir-in.wav", 1, 4000);
    // A WAV file holding MPEG layer 3 data.
    std::string mp3 = std::string("RIFF") + std::string("\x30\0\0\0", 4) + "WAVEfmt " + std::string("\x10\0\0\0", 4) +
                      std::string("\x55\0\x01\0\x44\xac\0\0\x10\xb1\x02\0\x01\0\0\0", 16) + "data" +
                      std::string("\x08\0\0\0", 4) + std::string(8, '\x11');
    // The std::string(…, n) pieces above keep their embedded NUL bytes, which a plain literal
    // would cut short.
    const std::string mp3Path = workPath("ir-mp3.wav");
    // Written in binary mode, so the bytes reach the file unchanged.
    std::ofstream(mp3Path, std::ios::binary) << mp3;
    const ToolRun refused = render({"--plugin", SELVARINE_PLUGIN, "--ir", mp3Path, in, workPath("ir-refused.wav")});
    EXPECT_EQ(refused.status, 1);
    // The tool's message must carry the plug-in's own reason after its prefix.
    EXPECT_NE(refused.output.find("cannot load the impulse response '" + mp3Path +
                                  "': the plug-in says: A WAV file of format MPEG layer 3 (0x0055); accepted are PCM"),
              std::string::npos)
        << refused.output;

    // A program naming a response at 48 kHz, saved as a chunk; then the file goes.
    const std::string response = writeSignal("ir-response.wav", 2, 2000, 48000.0);
    const std::string chunk = workPath("ir-program.chunk");
    // One program that names the response file, saved as a single-program chunk.
    ASSERT_EQ(render({"--plugin", SELVARINE_PLUGIN, "--ir", response, "--single", "--chunk-out", chunk}).status, 0);
    // The chunk is rendered at 96000 Hz while the file still exists, and the run must print
    // nothing.
    const ToolRun withResponse =
        render({"--plugin", SELVARINE_PLUGIN, "--chunk-in", chunk, "--single", "--rate", "96000", in, workPath("ir-with.wav")});
    ASSERT_EQ(withResponse.status, 0) << withResponse.output;
    EXPECT_EQ(withResponse.output, "");
    // The response file is deleted, so the chunk now names a file that is gone.
    std::remove(response.c_str());
    const ToolRun gone =
        render({"--plugin", SELVARINE_PLUGIN, "--chunk-in", chunk, "--single", in, workPath("ir-gone.wav")});
    ASSERT_EQ(gone.status, 0) << gone.output;
    // The run still succeeds, after printing the plug-in's one-line reason.
    EXPECT_EQ(gone.output, "selvarine-render: impulse response: The file cannot be opened.\n");
    // The same chunk with "empty" passed to --ir gives the comparison render.
    const ToolRun none = render({"--plugin", SELVARINE_PLUGIN, "--chunk-in", chunk, "--single", "--ir", "empty", in,
                                 workPath("ir-none.wav")});
    ASSERT_EQ(none.status, 0) << none.output;
    // Without its file the program sounds as without a response, not silent.
    const host::AudioBuffer a = readSignal(workPath("ir-gone.wav"));
    const host::AudioBuffer b = readSignal(workPath("ir-none.wav"));
    // Exact equality with that render.
    EXPECT_EQ(a.channels, b.channels);
    double energy = 0.0;
    // Only channel 0 is summed. 1e-3 rules out a silent render.
    for (double x : a.channels[0])
        energy += x * x;
    EXPECT_GT(energy, 1e-3);
}

#endif

} // namespace
