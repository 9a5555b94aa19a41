// The product's plug-in binary driven through its exported entry point the way
// hosts drive it: any call pattern must give the same audio, unusual lifecycle
// orders must leave a working instance, the output must stay finite and free of
// subnormal numbers, and instances must not share state.

#include "host/BlockRenderer.h"
#include "tools/DemoGuitar.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/ProgramLookup.h"

#include <gtest/gtest.h>

#include <ostream>

#include <elf.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <thread>

namespace {

// Every buffer from testSignal() is built at this rate, even when a test then runs the plug-in at
// another rate.
constexpr double kRate = 44100.0;
// Passed to renderGuitar as the length of the phrase in seconds, and so it sets how many frames
// every render here feeds the plug-in.
constexpr double kSignalSeconds = 0.35;

// A guitar phrase on the left input and a quieter, later copy on the right.
const host::AudioBuffer& testSignal()
{
    // A function-local static set up once by an immediately invoked lambda. Every test and thread
    // shares one read-only buffer, and the language makes the first call run the set-up exactly
    // once even when the audio and control threads below call testSignal() at the same moment.
    static const host::AudioBuffer signal = [] {
        std::vector<demo::NoteEvent> events;
        // One fret per string index 0 to 5. The loop below gives each event a first field of 0.01
        // + 0.012 × s, so string 5 gets 0.01 + 0.06 = 0.07.
        const int frets[] = {0, 2, 2, 1, 0, 0};
        for (int s = 0; s < 6; ++s)
            events.push_back({0.01 + 0.012 * s, s, frets[s], 0.9, false});
        // A seventh event at 0.2 on string 0, fret 3, whose last field is true, unlike the six
        // before it.
        events.push_back({0.2, 0, 3, 0.8, true});
        host::AudioBuffer b;
        b.sampleRate = kRate;
        // The left channel is the rendered phrase, and its length sets the length of the right
        // channel built next.
        b.channels.push_back(demo::renderGuitar(events, kSignalSeconds, kRate, 0.5));
        std::vector<double> right(b.channels[0].size(), 0.0);
        // The right channel is the left one delayed by 100 frames and scaled by 0.7. Frames 0 to
        // 99 stay zero, and frame 100 holds 0.7 × left frame 0. Starting the loop at 100 keeps i -
        // 100 from wrapping below zero.
        for (std::size_t i = 100; i < right.size(); ++i)
            right[i] = 0.7 * b.channels[0][i - 100];
        b.channels.push_back(std::move(right));
        return b;
    }();
    return signal;
}

// Each test gets a freshly loaded library from the build-supplied plug-in path. Instances from
// create() are locals of the test body, so they are destroyed before this fixture's library
// member.
class ProductBinary : public ::testing::Test {
public:
    // An ASSERT in SetUp ends the test before its body when the library cannot be loaded, and the
    // loader's error text is printed with it.
    void SetUp() override { ASSERT_TRUE(library.load(SELVARINE_PLUGIN)) << library.error(); }

    // Returns a null pointer when the plug-in gives no instance, so every caller checks the result
    // before use.
    std::unique_ptr<host::PluginInstance> create(host::HostSettings settings = {})
    {
        std::string error;
        auto instance = host::PluginInstance::create(library, settings, error);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(instance) << error;
        return instance;
    }

    // The usual host start: open, rate, block size, program, mains on.
    std::unique_ptr<host::PluginInstance> start(const std::string& program, double rate = kRate)
    {
        auto plugin = create();
        if (!plugin)
            return plugin;
        // The usual host order: open first, then rate and block size while still suspended, then
        // the program, and mains on last, so processing starts with every setting already applied.
        plugin->dispatch(vst::effOpen);
        plugin->setSampleRate(rate);
        plugin->setBlockSize(512);
        std::string error;
        // The program is found by name or by a number from 1, the way the command-line tools read
        // it. The lookup's error text is shown if it finds nothing.
        const int index = host::ProgramLookup(plugin->programNames()).find(program, error);
        EXPECT_GE(index, 0) << error;
        plugin->setProgram(index);
        plugin->setMains(true);
        return plugin;
    }

    // A fresh instance for each render, so every call starts from the same factory state, whatever
    // earlier renders did. On a failed create it returns an empty buffer, which the callers'
    // channel and frame checks then catch.
    host::AudioBuffer renderProgram(const std::string& program, const host::RenderSettings& settings)
    {
        auto plugin = start(program);
        if (!plugin)
            return {};
        host::AudioBuffer out = host::renderThrough(*plugin, testSignal(), settings);
        // The instance is suspended before it is destroyed, as a host would do.
        plugin->setMains(false);
        return out;
    }

    host::PluginLibrary library;
};

// Every sample finite and, in the sample type of the render, not subnormal.
::testing::AssertionResult cleanOutput(const host::AudioBuffer& output, bool doublePrecision)
{
    for (std::size_t c = 0; c < output.channels.size(); ++c)
        for (std::size_t i = 0; i < output.channels[c].size(); ++i) {
            const double x = output.channels[c][i];
            // Float renders are checked on the value narrowed to float. A value such as 1e-40 is
            // normal as a double but subnormal as a float, so a check on the double alone would
            // miss it.
            const bool subnormal = doublePrecision ? std::fpclassify(x) == FP_SUBNORMAL
                                                   : std::fpclassify(static_cast<float>(x)) == FP_SUBNORMAL;
            // Stops at the first bad sample and reports its channel and frame.
            if (!std::isfinite(x) || subnormal)
                return ::testing::AssertionFailure() << "sample " << x << " at channel " << c << " frame " << i;
        }
    return ::testing::AssertionSuccess();
}

// Sum of squares over all channels and frames. The tests use it as a silence check, comparing it
// with 0 or with a small threshold.
double energy(const host::AudioBuffer& output)
{
    double sum = 0.0;
    for (const auto& channel : output.channels)
        for (double x : channel)
            sum += x * x;
    return sum;
}

// Index of the first sample that differs, or -1 when both are bit-identical.
long firstDifference(const host::AudioBuffer& a, const host::AudioBuffer& b)
{
    // A different channel count or channel length counts as a difference at index 0, never as -1.
    if (a.channels.size() != b.channels.size())
        return 0;
    for (std::size_t c = 0; c < a.channels.size(); ++c) {
        if (a.channels[c].size() != b.channels[c].size())
            return 0;
        // memcmp compares bit patterns, which is stricter than ==: -0.0 and 0.0 differ, and a NaN
        // matches an identical NaN. The index returned is per channel, so the message does not say
        // which channel differed.
        for (std::size_t i = 0; i < a.channels[c].size(); ++i)
            if (std::memcmp(&a.channels[c][i], &b.channels[c][i], sizeof(double)) != 0)
                return static_cast<long>(i);
    }
    return -1;
}

// ---------------------------------------------------------------- call patterns

struct Pattern {
    // Printed in failure messages to name the pattern.
    const char* label;
    // Copied into RenderSettings::blockSizes for the render.
    std::vector<int> sizes;
};

std::vector<int> randomSizes()
{
    // A fixed seed makes the "random" size list the same on every run, so a failure can be
    // reproduced.
    std::mt19937 generator(20240611);
    // Sizes run from 1 to 700 inclusive, both below and above the 512-frame block size that
    // start() announces.
    std::uniform_int_distribution<int> size(1, 700);
    // 64 sizes in the list.
    std::vector<int> sizes(64);
    for (int& s : sizes)
        s = size(generator);
    return sizes;
}

// Programs chosen to cover the mono and stereo cabinet paths, high and low
// gain, and the effects.
const char* const kPatternPrograms[] = {"Crack and Crunch", "Stoner Age", "Clean Reverb", "Wave"};

// For each program and precision, a render with default settings is the reference. Every pattern,
// both in place and with separate buffers, must then match it bit for bit. That makes 4 programs ×
// 2 precisions × (1 + 7 × 2) = 120 renders.
TEST_F(ProductBinary, EveryCallPatternGivesTheSameAudio)
{
    // Single frames, an odd size, powers of two, one frame below the announced 512, a size well
    // above it, and the random sequence.
    const Pattern patterns[] = {{"1", {1}},     {"17", {17}},     {"32", {32}},           {"96", {96}},
                                {"511", {511}}, {"4096", {4096}}, {"random", randomSizes()}};
    for (const char* program : kPatternPrograms) {
        for (const bool doublePrecision : {false, true}) {
            host::RenderSettings reference;
            reference.doublePrecision = doublePrecision;
            const host::AudioBuffer expected = renderProgram(program, reference);
            // ASSERT, because against a mono or empty reference every comparison below would fail
            // for the same reason.
            ASSERT_EQ(expected.numChannels(), 2);
            ASSERT_TRUE(cleanOutput(expected, doublePrecision)) << program;
            EXPECT_GT(energy(expected), 0.0) << program;

            for (const Pattern& pattern : patterns)
                for (const bool inPlace : {false, true}) {
                    host::RenderSettings settings;
                    settings.blockSizes = pattern.sizes;
                    settings.doublePrecision = doublePrecision;
                    settings.inPlace = inPlace;
                    // Each render uses its own new instance from renderProgram, so no state
                    // carries over from the reference render.
                    const host::AudioBuffer output = renderProgram(program, settings);
                    EXPECT_EQ(firstDifference(output, expected), -1)
                        << program << ", blocks " << pattern.label << (inPlace ? ", in place" : ", separate")
                        << (doublePrecision ? ", double" : ", float");
                    EXPECT_TRUE(cleanOutput(output, doublePrecision)) << program << ", blocks " << pattern.label;
                }
        }
    }
}

TEST_F(ProductBinary, FloatAndDoubleRendersAgreeToFloatPrecision)
{
    // Default settings render in float. Only asDouble switches to the double path.
    host::RenderSettings asFloat, asDouble;
    asDouble.doublePrecision = true;
    const host::AudioBuffer a = renderProgram("Crack and Crunch", asFloat);
    const host::AudioBuffer b = renderProgram("Crack and Crunch", asDouble);
    ASSERT_EQ(a.numFrames(), b.numFrames());
    double worst = 0.0;
    // Both channels are compared frame by frame, and the largest absolute difference is kept.
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < a.numFrames(); ++i)
            worst = std::max(worst, std::abs(a.channels[c][i] - b.channels[c][i]));
    // Only the input and output conversions differ: a few float steps at most.
    EXPECT_LT(worst, 1e-4);
}

// 5 rates × 24 programs gives 120 fresh instances. This uses a shorter host start than start():
// there is no effOpen and no block size call.
TEST_F(ProductBinary, EveryFactoryProgramStaysFiniteAtEveryRateBand)
{
    for (const double rate : {44100.0, 48000.0, 88200.0, 96000.0, 192000.0}) {
        for (int program = 0; program < 24; ++program) {
            auto plugin = create();
            ASSERT_TRUE(plugin);
            plugin->setSampleRate(rate);
            plugin->setProgram(program);
            plugin->setMains(true);
            host::RenderSettings settings;
            // Odd program indices render in double and even ones in float, so each program is
            // tried in one precision at each rate.
            settings.doublePrecision = program % 2 == 1;
            // 2000 extra frames after the input ends. Decaying tails are where subnormal values
            // appear, so these frames are checked as well. That is about 45 ms at 44.1 kHz and
            // about 10 ms at 192 kHz.
            settings.tailFrames = 2000;
            const host::AudioBuffer out = host::renderThrough(*plugin, testSignal(), settings);
            EXPECT_TRUE(cleanOutput(out, settings.doublePrecision)) << "program " << program << " at " << rate;
            plugin->setMains(false);
        }
    }
}

// ---------------------------------------------------------------- lifecycle orders

struct Lifecycle {
    // Used as the gtest case name through the lambda at the end of the instantiation.
    const char* label;
    // The fixture reference lets a case create extra instances, such as the chunk donors.
    std::function<void(host::PluginInstance&, ProductBinary&)> steps; // run on a new instance before the check
};

// Test names show the case label rather than its bytes.
void PrintTo(const Lifecycle& c, std::ostream* os)
{
    *os << c.label;
}

// Adds the parameter interface to the fixture, so every Lifecycle case gets SetUp's loaded
// library.
class ProductLifecycle : public ProductBinary, public ::testing::WithParamInterface<Lifecycle> {};

// After the case's steps, the instance must render a phrase in float and then in double with no
// further set-up. Some cases end with mains off, or never turn them on, so rendering must work
// without a fresh resume.
TEST_P(ProductLifecycle, LeavesAWorkingInstance)
{
    auto plugin = create();
    ASSERT_TRUE(plugin);
    // An ASSERT failing inside a step leaves only that lambda. The render check below still runs
    // on the instance.
    GetParam().steps(*plugin, *this);

    // Whatever happened, the instance now processes a phrase into clean, audible output.
    for (const bool doublePrecision : {false, true}) {
        host::RenderSettings settings;
        settings.doublePrecision = doublePrecision;
        const host::AudioBuffer out = host::renderThrough(*plugin, testSignal(), settings);
        EXPECT_TRUE(cleanOutput(out, doublePrecision));
        // A threshold above zero rules out near-silent output as well as exact zeros.
        EXPECT_GT(energy(out), 1e-6);
    }
    plugin->setMains(false);
}

// The first parameter is unused. The donor selects program 5, sets parameter 42, renames the
// current program, and then hands over its whole bank (false selects bank rather than single
// program).
std::vector<char> bankWithProgram5Renamed(ProductBinary&, host::PluginInstance& donor)
{
    donor.setProgram(5);
    donor.setParameter(42, 0.25f); // "Output"
    char name[] = "Renamed Five";
    // A writable array, because the program name is passed to dispatch through a non-const
    // pointer.
    donor.dispatch(vst::effSetProgramName, 0, 0, name);
    return donor.getChunk(false);
}

// gtest needs case names made of letters, digits and underscores, which is why the labels use
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Host, ProductLifecycle,
    ::testing::Values(
        Lifecycle{"process_before_any_resume", [](host::PluginInstance&, ProductBinary&) {}},
        Lifecycle{"sample_rate_before_open",
                  [](host::PluginInstance& p, ProductBinary&) {
                      // The sample rate arrives before effOpen, unlike the order in start().
                      p.setSampleRate(48000.0);
                      p.dispatch(vst::effOpen);
                      p.setMains(true);
                  }},
        Lifecycle{"chunk_before_sample_rate",
                  [](host::PluginInstance& p, ProductBinary& fixture) {
                      // A separate donor instance, so the instance under test receives a bank it
                      // did not write itself.
                      auto donor = fixture.create();
                      ASSERT_TRUE(donor);
                      const std::vector<char> bank = bankWithProgram5Renamed(fixture, *donor);
                      // The bank size is pinned. The render tool test further down expects the
                      // same 11432 bytes.
                      ASSERT_EQ(bank.size(), 11432u);
                      // The chunk is applied before any rate or block size has been set.
                      EXPECT_TRUE(p.setChunk(bank, false));
                      p.setSampleRate(96000.0);
                      p.setBlockSize(256);
                      p.setMains(true);
                      // Checked after resuming, to show that the names loaded from the bank
                      // survive the resume.
                      EXPECT_EQ(p.programName(5), "Renamed Five");
                  }},
        Lifecycle{"program_right_after_bank_chunk",
                  [](host::PluginInstance& p, ProductBinary& fixture) {
                      auto donor = fixture.create();
                      ASSERT_TRUE(donor);
                      EXPECT_TRUE(p.setChunk(bankWithProgram5Renamed(fixture, *donor), false));
                      // Selecting the program straight after loading the bank must bring in the
                      // bank's program 5, with both its name and its parameter value.
                      p.setProgram(5);
                      EXPECT_EQ(p.currentProgramName(), "Renamed Five");
                      // Exact comparison: 0.25 is exactly representable as a float, so the value
                      // must come back unchanged.
                      EXPECT_EQ(p.getParameter(42), 0.25f);
                      p.setMains(true);
                  }},
        Lifecycle{"suspend_and_resume_to_flush",
                  [](host::PluginInstance& p, ProductBinary&) {
                      // Program index 17 is rendered, then suspended and resumed, which leaves a
                      // used instance to be checked.
                      p.setProgram(17);
                      p.setMains(true);
                      host::renderThrough(p, testSignal(), {});
                      p.setMains(false);
                      p.setMains(true);
                  }},
        Lifecycle{"suspend_only", // the instance stays ready to process
                  [](host::PluginInstance& p, ProductBinary&) {
                      // Ends suspended, so the check renders on an instance whose mains are off.
                      p.setMains(true);
                      p.setMains(false);
                  }},
        Lifecycle{"open_twice",
                  [](host::PluginInstance& p, ProductBinary&) {
                      // effOpen twice in a row must not spoil the instance.
                      p.dispatch(vst::effOpen);
                      p.dispatch(vst::effOpen);
                      p.setMains(true);
                  }},
        Lifecycle{"editor_rect_without_editor",
                  [](host::PluginInstance& p, ProductBinary&) {
                      // effEditGetRect reports the editor size through a pointer it fills in. The
                      // size is checked only when the call answers nonzero and actually set the
                      // pointer.
                      vst::ERect* rect = nullptr;
                      const vst::VstIntPtr answered = p.dispatch(vst::effEditGetRect, 0, 0, &rect);
                      if (answered && rect) {
                          EXPECT_GT(rect->right - rect->left, 0);
                          EXPECT_GT(rect->bottom - rect->top, 0);
                      }
                      // Idle and close are sent although no editor was ever opened.
                      p.dispatch(vst::effEditIdle);
                      p.dispatch(vst::effEditClose);
                      p.setMains(true);
                  }},
        Lifecycle{"empty_and_out_of_range_calls",
                  [](host::PluginInstance& p, ProductBinary&) {
                      // One zero sample, used for both inputs and both outputs of a zero-frame
                      // process call.
                      float silence[1] = {0.0f};
                      float* channels[] = {silence, silence};
                      p.process(channels, channels, 0);
                      // 24 is one past the last factory program index (23), and -1 is below the
                      // first.
                      p.setProgram(24);
                      p.setProgram(-1);
                      // Index 44 is one past the 44 parameters the render tool test reports for
                      // this plug-in.
                      p.setParameter(44, 0.5f);
                      EXPECT_EQ(p.getParameter(-1), 0.0f);
                      // 100 bytes of filler, offered as a bank, must be refused.
                      EXPECT_FALSE(p.setChunk(std::vector<char>(100, 'x'), false));
                      // 475 bytes offered as a single program, one byte short of the 476-byte
                      // single chunk seen in the render tool test, must be refused.
                      EXPECT_FALSE(p.setChunk(std::vector<char>(475, 'x'), true));
                      // const_cast only because dispatch takes a non-const pointer. The plug-in
                      // must answer 0 to this capability query.
                      EXPECT_EQ(p.dispatch(vst::effCanDo, 0, 0, const_cast<char*>("receiveVstTimeInfo")), 0);
                      p.setMains(true);
                  }},
        Lifecycle{"rate_changes_while_suspended",
                  [](host::PluginInstance& p, ProductBinary&) {
                      // The rate changes only between renders, while suspended. Each rate is
                      // resumed, rendered and suspended again, ending back at 44100.
                      for (const double rate : {22050.0, 192000.0, 44100.0}) {
                          p.setSampleRate(rate);
                          p.setMains(true);
                          host::renderThrough(p, testSignal(), {});
                          p.setMains(false);
                      }
                      // The final resume comes after both the last rate change and this parameter
                      // change, so the check renders with both applied.
                      p.setParameter(7, 0.0f); // "High Res." engaged
                      p.setMains(true);
                  }}),
    [](const ::testing::TestParamInfo<Lifecycle>& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- entry and exports

TEST_F(ProductBinary, HostWithoutAVersionGetsNoEffect)
{
    // A host whose version answer is 0 must get no instance from the entry point.
    host::HostSettings settings;
    settings.versionAnswer = 0;
    std::string error;
    // The same loaded library is then asked again with default settings and must give an instance.
    EXPECT_FALSE(host::PluginInstance::create(library, settings, error));
    // The library stays usable for a host that answers.
    EXPECT_TRUE(create());
}

// The defined symbols of the file's dynamic symbol table.
std::set<std::string> exportedSymbols(const std::string& path)
{
    // The whole file is read into memory. A file that does not exist gives an empty image, which
    // the size check below turns into the marker string.
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    // A non-ELF or 32-bit file yields a one-element marker set, so the equality checks fail with a
    // readable value instead of an empty set.
    if (image.size() < sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0 ||
        image[EI_CLASS] != ELFCLASS64)
        return {"<not a 64-bit ELF file>"};
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof(header));
    // Walks the section header table at e_shoff, whose entries are e_shentsize bytes apart,
    // looking for dynamic symbol tables.
    for (int s = 0; s < header.e_shnum; ++s) {
        Elf64_Shdr section;
        const std::size_t at = header.e_shoff + static_cast<std::size_t>(s) * header.e_shentsize;
        // Stops with a marker when a section header would reach past the end of the image.
        if (at + sizeof(section) > image.size())
            return {"<truncated section table>"};
        std::memcpy(&section, image.data() + at, sizeof(section));
        if (section.sh_type != SHT_DYNSYM)
            continue;
        Elf64_Shdr strings;
        // A symbol section's sh_link is the index of the section that holds its name strings.
        std::memcpy(&strings, image.data() + header.e_shoff + section.sh_link * header.e_shentsize, sizeof(strings));
        // Steps one Elf64_Sym at a time. A partial entry at the end of the section is ignored.
        for (std::size_t offset = 0; offset + sizeof(Elf64_Sym) <= section.sh_size; offset += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, image.data() + section.sh_offset + offset, sizeof(symbol));
            const int binding = ELF64_ST_BIND(symbol.st_info);
            // Undefined symbols are imports, not exports. The ELF null symbol at index 0 has no
            // name, and local bindings are not visible to a host, so all of these are skipped.
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_name == 0 ||
                (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE))
                continue;
            // st_name is an offset into the string table, and the name is read from there as a
            // NUL-terminated string.
            names.insert(image.data() + strings.sh_offset + symbol.st_name);
        }
    }
    return names;
}

TEST(ProductExports, OnlyTheTwoEntryPoints)
{
    // The product must export exactly these two defined symbols and nothing else.
    EXPECT_EQ(exportedSymbols(SELVARINE_PLUGIN), (std::set<std::string>{"VSTPluginMain", "main"}));
    // The reader itself tells the two test plug-ins' entries apart.
    const std::set<std::string> current = exportedSymbols(TEST_GAIN_PLUGIN);
    const std::set<std::string> old = exportedSymbols(TEST_GAIN_MAIN_ONLY_PLUGIN);
    EXPECT_TRUE(current.count("VSTPluginMain") == 1 && current.count("main") == 0);
    EXPECT_TRUE(old.count("main") == 1 && old.count("VSTPluginMain") == 0);
}

TEST_F(ProductBinary, BothEntryNamesGiveTheSameEffect)
{
    // The fallback entry `main` must be the same function as VSTPluginMain.
    EXPECT_EQ(library.entryName(), "VSTPluginMain");
    // The instance comes from the entry the loader chose, which entryName reports above.
    auto plugin = create();
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->effectName(), "Doxaro Orvandel Selvarine");
    // The unique ID is compared as a four-character code.
    EXPECT_EQ(plugin->effect().uniqueID, vst::fourCharCode('D', 'X', 'O', 's'));
}

// ---------------------------------------------------------------- instances and threads

TEST_F(ProductBinary, TwoInstancesOnTwoThreadsDoNotInterfere)
{
    // Each program is first rendered alone in 128-frame blocks to give a reference.
    for (const char* program : {"Stoner Age", "Clean Reverb"}) {
        host::RenderSettings settings;
        settings.blockSizes = {128};
        const host::AudioBuffer alone = renderProgram(program, settings);

        // The same render while a second instance runs another program on
        // another thread and has its parameters moved from this thread.
        auto first = start(program);
        auto second = start("Twin with Reverb");
        ASSERT_TRUE(first && second);
        // Set by the audio thread when its render ends. The second thread and the control loop
        // both poll it.
        std::atomic<bool> done{false};
        host::AudioBuffer together;
        // together is written only on this thread and read only after join(), so the comparison
        // sees the finished buffer.
        std::thread audio([&] {
            together = host::renderThrough(*first, testSignal(), settings);
            done = true;
        });
        // Renders the second instance again and again until the first render ends. If it starts
        // after done is already set, it renders nothing.
        std::thread other([&] {
            while (!done)
                host::renderThrough(*second, testSignal(), settings);
        });
        // The main thread moves parameters 11 and 27 of the second instance. step % 10 / 10 steps
        // through 0.0 to 0.9, and step % 7 / 7 through 0 to 6/7.
        for (int step = 0; !done; ++step) {
            second->setParameter(11, static_cast<float>(step % 10) / 10.0f);
            second->setParameter(27, static_cast<float>(step % 7) / 7.0f);
            std::this_thread::yield();
        }
        audio.join();
        other.join();
        // Bit-identical output shows that nothing the second instance did reached the first.
        EXPECT_EQ(firstDifference(together, alone), -1) << program;
    }
}

TEST_F(ProductBinary, ControlThreadChangesWhileAudioRunsStayClean)
{
    // One instance: audio renders on a worker thread while this thread makes control calls.
    auto plugin = start("Clean Reverb");
    ASSERT_TRUE(plugin);
    std::atomic<bool> done{false};
    std::atomic<int> rounds{0};
    // A plain bool, written only by the audio thread and read after join().
    bool clean = true;
    std::thread audio([&] {
        host::RenderSettings settings;
        // The block sizes mix small, large and single-frame calls.
        settings.blockSizes = {64, 300, 1};
        for (int round = 0; round < 6; ++round) {
            // Rounds alternate between float (even rounds) and double (odd rounds).
            settings.doublePrecision = round % 2 == 1;
            // Because && short-circuits, once one round fails the later rounds skip renderThrough
            // entirely and only count up.
            clean = clean && cleanOutput(host::renderThrough(*plugin, testSignal(), settings), settings.doublePrecision);
            rounds = round + 1;
        }
        done = true;
    });
    // Program changes, the oversampling switch, cabinet and amplifier moves, a
    // bank chunk: everything a host's control thread may do while audio runs.
    const std::vector<char> bank = plugin->getChunk(false);
    for (int step = 0; !done; ++step) {
        // A six-step cycle. For example, step 13 gives 13 % 6 = 1, so parameter 7 is set, and (13
        // / 6) % 2 = 0 makes its value 0.0.
        switch (step % 6) {
        case 0:
            // step / 6 rises by one per cycle, so over 24 cycles every factory program index 0 to
            // 23 is chosen.
            plugin->setProgram((step / 6) % 24);
            break;
        case 1:
            plugin->setParameter(7, (step / 6) % 2 == 0 ? 0.0f : 1.0f); // "High Res."
            break;
        case 2:
            // step % 5 / 4 gives 0, 0.25, 0.5, 0.75 or 1.0.
            plugin->setParameter(24, static_cast<float>(step % 5) / 4.0f); // "Cab 1 Type"
            break;
        case 3:
            plugin->setParameter(22, (step / 6) % 2 == 0 ? 0.0f : 1.0f); // "CAB type"
            break;
        case 4:
            plugin->setParameter(9, static_cast<float>(step % 3) / 2.0f); // "Amp Type"
            break;
        default:
            plugin->setChunk(bank, false);
            break;
        }
    }
    audio.join();
    // All six rounds must finish.
    EXPECT_EQ(rounds, 6);
    EXPECT_TRUE(clean);
}

} // namespace
