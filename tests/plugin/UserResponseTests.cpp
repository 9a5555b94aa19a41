// The user response in the whole plug-in. One that cannot be used (missing,
// unreadable, refused) must not silence it: the chain plays as if no
// response were named, the program keeps the path, and the editor is told it
// is not loaded; tested along every way a path reaches the plug-in: a chunk,
// a bank chunk, a preset or bank file (which keep the program's path and read
// it again) and the editor's load command. A usable one is converted to the
// host rate again whenever the rate changes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "FakeHost.h"
#include "plugin/DoxaroEditorLink.h"
#include "plugin/ProgramRecord.h"
#include "tests/support/WavFixture.h"

namespace {

constexpr int kFrames = 4096;

std::filesystem::path scratch(const std::string& name)
{
    const auto dir = std::filesystem::temp_directory_path() / ("selvarine-user-response-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

// The plug-in's output for a fixed noise input, both channels.
std::vector<float> render(Doxaro& plugin)
{
    plugin.waitForSettings();
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> dist(-0.3f, 0.3f);
    std::vector<float> left(kFrames), right(kFrames);
    for (int i = 0; i < kFrames; ++i)
        left[std::size_t(i)] = right[std::size_t(i)] = dist(rng);
    float* channels[2] = {left.data(), right.data()};
    plugin.processReplacing(channels, channels, kFrames);
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

double energy(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += double(v) * v;
    return sum;
}

void setPathByChunk(Doxaro& plugin, const std::string& path)
{
    ProgramRecord record = plugin.programRecord(plugin.getProgram());
    std::snprintf(record.irPath, sizeof record.irPath, "%s", path.c_str());
    ASSERT_EQ(plugin.setChunk(&record, sizeof record, true), 1);
}

struct Route {
    const char* how;
    std::function<void(Doxaro&, DoxaroEditorLink&, const std::string&)> apply;
};

const Route kRoutes[] = {
    {"single-program chunk", [](Doxaro& plugin, DoxaroEditorLink&, const std::string& path) { setPathByChunk(plugin, path); }},
    {"bank chunk",
     [](Doxaro& plugin, DoxaroEditorLink&, const std::string& path) {
         void* data = nullptr;
         ASSERT_EQ(plugin.getChunk(&data, false), vst::VstInt32(sizeof(BankImage)));
         BankImage image;
         std::memcpy(&image, data, sizeof image);
         for (ProgramRecord& record : image.programs)
             std::snprintf(record.irPath, sizeof record.irPath, "%s", path.c_str());
         ASSERT_EQ(plugin.setChunk(&image, sizeof image, false), 1);
     }},
    {"preset file",
     [](Doxaro& plugin, DoxaroEditorLink& link, const std::string& path) {
         const auto preset = scratch("program.sxp");
         ASSERT_EQ(link.savePreset(preset.string()), "");
         setPathByChunk(plugin, path);
         // The preset keeps the program's path and reads its file again.
         ASSERT_EQ(link.loadPreset(preset.string()), "");
     }},
    {"bank file",
     [](Doxaro& plugin, DoxaroEditorLink& link, const std::string& path) {
         const auto bank = scratch("programs.sxb");
         ASSERT_EQ(link.saveBank(bank.string()), "");
         setPathByChunk(plugin, path);
         ASSERT_EQ(link.loadBank(bank.string()), "");
     }},
    {"editor load command",
     [](Doxaro&, DoxaroEditorLink& link, const std::string& path) { ASSERT_TRUE(link.setResponsePath(path)); }},
};

TEST(UserResponse, FailedResponseLeavesTheChainPlayingAsWithoutOne)
{
    const auto missing = scratch("missing.wav");
    const auto notWav = scratch("not-a-wav.wav");
    std::ofstream(notWav, std::ios::binary) << "RIFF but nothing else";
    const auto runaway = scratch("runaway.wav");
    {
        const fixture::Bytes bytes = fixture::wavFloat({std::nanf(""), INFINITY, -INFINITY, 1e38f});
        std::ofstream(runaway, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    for (const Route& route : kRoutes) {
        // The same route naming no response.
        auto reference = makePlugin();
        DoxaroEditorLink referenceLink(*reference);
        route.apply(*reference, referenceLink, "empty");
        const std::vector<float> expected = render(*reference);
        ASSERT_GT(energy(expected), 1.0) << route.how;
        for (const auto& file : {missing, notWav, runaway}) {
            SCOPED_TRACE(std::string(route.how) + ", " + file.filename().string());
            auto plugin = makePlugin();
            DoxaroEditorLink link(*plugin);
            route.apply(*plugin, link, file.string());
            plugin->waitForSettings();
            EXPECT_EQ(link.responsePath(), file.string());
            EXPECT_TRUE(plugin->switches().userResponseOn);
            EXPECT_FALSE(link.responseLoaded());
            EXPECT_FALSE(plugin->userResponseEngine().lastProblem().empty());
            EXPECT_EQ(render(*plugin), expected);
        }
    }
    std::filesystem::remove_all(missing.parent_path());
}

// Moving the file back to where the program says restores the response at
// the next reading (here a program change).
TEST(UserResponse, FileMovedBackIsHeardAgain)
{
    const auto path = scratch("moved.wav");
    auto reference = makePlugin();
    const std::vector<float> dry = render(*reference);

    auto plugin = makePlugin();
    DoxaroEditorLink link(*plugin);
    ASSERT_TRUE(link.setResponsePath(path.string()));
    EXPECT_FALSE(link.responseLoaded());
    EXPECT_EQ(render(*plugin), dry);

    const fixture::Bytes bytes = fixture::wav16({0, 20000, -8000, 4000, 1000});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    plugin->setProgram(plugin->getProgram());
    plugin->waitForSettings();
    EXPECT_TRUE(link.responseLoaded());
    EXPECT_EQ(plugin->userResponseEngine().lastProblem(), "");
    EXPECT_NE(render(*plugin), dry);
    std::filesystem::remove_all(path.parent_path());
}

// A resume at a new host rate converts the response again: its length in
// milliseconds stays (up to the engine's maximum).
TEST(UserResponse, ConvertedAgainWhenTheHostRateChanges)
{
    const auto path = scratch("rate.wav");
    std::vector<std::int16_t> samples(2205, 0); // 50 ms at 44.1 kHz
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::int16_t(20000.0 * std::exp(-double(i) / 400.0) * std::cos(0.2 * double(i)));
    const fixture::Bytes bytes = fixture::wav16(samples);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    auto plugin = makePlugin();
    DoxaroEditorLink link(*plugin);
    ASSERT_TRUE(link.setResponsePath(path.string()));
    for (float rate : {44100.0f, 96000.0f, 48000.0f, 192000.0f}) {
        plugin->suspend();
        plugin->setSampleRate(rate);
        plugin->resume();
        plugin->waitForSettings();
        ASSERT_TRUE(link.responseLoaded()) << rate;
        const double* h = plugin->userResponseEngine().response(0);
        int length = UserResponseEngine::kLargeLength;
        while (length > 0 && h[length - 1] == 0.0)
            --length;
        // At 192 kHz the 9600 samples are cut at the engine's maximum.
        EXPECT_EQ(length, std::min(std::lround(0.05 * rate), long(UserResponseEngine::kLargeLength))) << rate;
    }
    std::filesystem::remove_all(path.parent_path());
}

} // namespace
