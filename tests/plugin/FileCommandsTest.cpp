// The file commands as a host sends them: vendor-specific dispatcher calls.

#include "plugin/FileCommandProtocol.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/PresetFiles.h"
#include "tests/plugin/StateHost.h"
#include "tests/support/WavFixture.h"

using fixture::Bytes;
using fixture::TempFile;

namespace {

// The tag goes in the index, the command in the value and the path in the pointer; const_cast only
// fits the dispatcher's void* parameter.
vst::VstIntPtr command(Doxaro& plugin, filecmd::FileCommand which, const char* path)
{
    return plugin.dispatcher(vst::effVendorSpecific, filecmd::kFileCommandTag, which,
                             const_cast<char*>(path), 0.0f);
}

std::string lastMessage(Doxaro& plugin)
{
    char text[filecmd::kFileMessageSize];
    // The 'X' fill keeps a comparison from passing by chance on leftover stack bytes.
    std::memset(text, 'X', sizeof text);
    // Any reply other than Done yields "", so a test cannot tell a missing message from an empty
    // one.
    if (plugin.dispatcher(vst::effVendorSpecific, filecmd::kFileCommandTag, filecmd::LastMessage, text, 0.0f) !=
        filecmd::Done)
        return "";
    return text;
}

Bytes bankBytes(Doxaro& plugin)
{
    void* data = nullptr;
    // false asks for the whole bank image, not one program, so any change to any program shows up
    // in the comparison.
    const vst::VstInt32 size = plugin.getChunk(&data, false);
    return Bytes(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

// A file with the given header and `size` bytes in all.
Bytes headed(const char* magic, std::uint16_t version, std::size_t size)
{
    // Every byte after the header is zero. Of the header bytes, 0–4 hold the magic, 5 stays zero
    // and 6–7 hold the version, low byte first.
    Bytes b(size, 0);
    std::memcpy(b.data(), magic, 5);
    b[6] = std::uint8_t(version);
    b[7] = std::uint8_t(version >> 8);
    return b;
}

} // namespace

// Files the loaders refuse: the reply says so, the message is the one the
// editor would show, and every program stays as it was.
TEST(FileCommands, RefusedFilesReportTheirMessageAndChangeNothing)
{
    const struct {
        const char* what;
        filecmd::FileCommand command;
        Bytes content;
        const char* message;
    } cases[] = {
        {"preset with the bank magic", filecmd::LoadPreset, headed("BDXV1", 1, 476), PresetFiles::kPresetBroken},
        {"preset of a newer version", filecmd::LoadPreset, headed("PDXV1", 2, 476), PresetFiles::kPresetNewer},
        {"preset cut short", filecmd::LoadPreset, headed("PDXV1", 1, 300), PresetFiles::kPresetBroken},
        {"bank with the preset magic", filecmd::LoadBank, headed("PDXV1", 1, 11432), PresetFiles::kBankBroken},
        {"bank of a newer version", filecmd::LoadBank, headed("BDXV1", 3, 11432), PresetFiles::kBankNewer},
        {"impulse response that is no WAV file", filecmd::SetResponsePath, Bytes(64, 'x'),
         "Not a WAV file: it does not begin with a RIFF/WAVE header."},
        {"impulse response of NaN and 1e38", filecmd::SetResponsePath, fixture::wavFloat({std::nanf(""), 1e38f}),
         "The response holds a sample that is not a finite number (frame 0); it is not a sound file of sane level."},
    };
    for (const auto& c : cases) {
        // A fresh plug-in for each case, so an earlier case cannot leave state behind.
        auto plugin = StateHost::makePlugin();
        // Selecting a program other than 0 shows whether a refused load moves the current program.
        plugin->setProgram(5);
        const Bytes before = bankBytes(*plugin);
        TempFile file("refused.bin", c.content);
        EXPECT_EQ(command(*plugin, c.command, file.c_str()), filecmd::Rejected) << c.what;
        const std::string message = lastMessage(*plugin);
        // A null message would only require some non-empty text.
        if (c.message != nullptr)
            EXPECT_EQ(message, c.message) << c.what;
        else
            EXPECT_FALSE(message.empty()) << c.what;
        EXPECT_EQ(bankBytes(*plugin), before) << c.what;
        EXPECT_EQ(plugin->getProgram(), 5) << c.what;
    }
}

TEST(FileCommands, MissingFilesAreNotOpenedWithoutMessage)
{
    auto plugin = StateHost::makePlugin();
    const Bytes before = bankBytes(*plugin);
    for (const auto which : {filecmd::LoadPreset, filecmd::LoadBank}) {
        // A load that cannot open its file must stay silent: no message is stored.
        EXPECT_EQ(command(*plugin, which, "/nonexistent/file.sxp"), filecmd::NotOpened);
        EXPECT_EQ(lastMessage(*plugin), "");
    }
    // Saving into a folder that does not exist fails to open, and nothing in the bank changes.
    for (const auto which : {filecmd::SavePreset, filecmd::SaveBank})
        EXPECT_EQ(command(*plugin, which, "/nonexistent/folder/file.sxb"), filecmd::NotOpened);
    EXPECT_EQ(bankBytes(*plugin), before);
}

// Saved through one instance, loaded through another: the program and the
// bank arrive whole; the receiving program keeps its response path.
TEST(FileCommands, SaveAndLoadRoundTrip)
{
    auto source = StateHost::makePlugin();
    source->setProgram(3);
    source->setParameter(param::Reverb, 0.625f);
    TempFile preset("Round.Trip.sxp");
    TempFile bank("all.sxb");
    ASSERT_EQ(command(*source, filecmd::SavePreset, preset.c_str()), filecmd::Done);
    ASSERT_EQ(command(*source, filecmd::SaveBank, bank.c_str()), filecmd::Done);
    // Saving a preset renames the source program after the file, with only the last extension
    // taken off.
    EXPECT_STREQ(source->programRecord(3).name, "Round.Trip");

    auto target = StateHost::makePlugin();
    target->setProgram(7);
    ASSERT_EQ(command(*target, filecmd::LoadPreset, preset.c_str()), filecmd::Done);
    EXPECT_STREQ(target->programRecord(7).name, "Round.Trip");
    EXPECT_EQ(target->getParameter(param::Reverb), 0.625f);
    // A preset file's path area is not applied, so program 7 keeps the "empty" path it started
    // with.
    EXPECT_STREQ(target->programRecord(7).irPath, "empty");

    auto other = StateHost::makePlugin();
    ASSERT_EQ(command(*other, filecmd::LoadBank, bank.c_str()), filecmd::Done);
    for (int p = 0; p < 24; ++p)
        EXPECT_STREQ(other->programRecord(p).name, source->programRecord(p).name) << p;
    // Bank records keep their parameter values as well as their names.
    EXPECT_EQ(other->programRecord(3).params[param::Reverb], 0.625f);
}

TEST(FileCommands, ResponsePathIsSetAndCleared)
{
    auto plugin = StateHost::makePlugin();
    TempFile response("response.wav", fixture::wav16({0, 16000, -8000, 4000, 0}));
    ASSERT_EQ(command(*plugin, filecmd::SetResponsePath, response.c_str()), filecmd::Done);
    EXPECT_EQ(std::string(plugin->programRecord(0).irPath), response.path());
    EXPECT_TRUE(plugin->switches().userResponseOn);
    // The second sample (16000) must reach the engine as a non-zero value.
    EXPECT_NE(plugin->userResponseEngine().response(0)[1], 0.0);

    // Refused: the path it had stays, and so does its response.
    EXPECT_EQ(command(*plugin, filecmd::SetResponsePath, "/nonexistent/response.wav"), filecmd::Rejected);
    EXPECT_EQ(lastMessage(*plugin), "The file cannot be opened.");
    EXPECT_EQ(std::string(plugin->programRecord(0).irPath), response.path());
    EXPECT_TRUE(plugin->userResponseEngine().hasResponse());
    // 300 characters are refused, and the previous path stays.
    const std::string tooLong(300, 'a');
    EXPECT_EQ(command(*plugin, filecmd::SetResponsePath, tooLong.c_str()), filecmd::Rejected);
    EXPECT_EQ(std::string(plugin->programRecord(0).irPath), response.path());

    for (const char* none : {"", "empty"}) {
        // The response is set again before each clear, so each empty spelling is tested starting
        // from a set state.
        ASSERT_TRUE(plugin->setResponsePath(response.c_str()));
        EXPECT_EQ(command(*plugin, filecmd::SetResponsePath, none), filecmd::Done) << none;
        EXPECT_STREQ(plugin->programRecord(0).irPath, "empty") << none;
        EXPECT_FALSE(plugin->switches().userResponseOn) << none;
    }
}

// A host asks why the current program's response is not used (the texts
// the renderer prints), or how its file was read.
TEST(FileCommands, ResponseProblemTellsWhyAResponseIsNotUsed)
{
    const auto problem = [](Doxaro& plugin, filecmd::FileReply expected) {
        char text[filecmd::kFileMessageSize];
        std::memset(text, 'X', sizeof text);
        // The problem query uses the same tag as the file commands and writes its text into a
        // caller buffer of kFileMessageSize bytes.
        EXPECT_EQ(plugin.dispatcher(vst::effVendorSpecific, filecmd::kFileCommandTag, filecmd::ResponseProblem, text, 0.0f),
                  expected);
        return std::string(text);
    };
    auto plugin = StateHost::makePlugin();
    // A fresh plug-in reports no problem: NotOpened, with the buffer still holding an empty string
    // rather than the 'X' fill.
    EXPECT_EQ(problem(*plugin, filecmd::NotOpened), "");

    // A chunk names a file that is not there: the path is kept, the reason given.
    ProgramRecord record = plugin->programRecord(0);
    std::snprintf(record.irPath, sizeof record.irPath, "%s", "/nonexistent/cabinet.wav");
    ASSERT_EQ(plugin->setChunk(&record, sizeof record, true), 1);
    EXPECT_EQ(problem(*plugin, filecmd::Done), "The file cannot be opened.");
    EXPECT_STREQ(plugin->programRecord(0).irPath, "/nonexistent/cabinet.wav");

    // A six-channel file is used, with a note.
    TempFile wide("wide.wav", fixture::wav16(std::vector<std::int16_t>(60, 1000), 6));
    ASSERT_EQ(command(*plugin, filecmd::SetResponsePath, wide.c_str()), filecmd::Done);
    EXPECT_EQ(problem(*plugin, filecmd::Done), "The file has 6 channels; the first two are used.");

    TempFile good("good.wav", fixture::wav16({0, 16000, -8000}));
    ASSERT_EQ(command(*plugin, filecmd::SetResponsePath, good.c_str()), filecmd::Done);
    // A clean file clears the earlier note.
    EXPECT_EQ(problem(*plugin, filecmd::NotOpened), "");
}

// Other vendors' calls and unknown commands are not ours: answered 0.
TEST(FileCommands, ForeignCallsAreNotAnswered)
{
    auto plugin = StateHost::makePlugin();
    char path[] = "/tmp/whatever.sxp";
    // A foreign tag gets 0, not NotOpened, so other vendors' calls pass through unclaimed.
    EXPECT_EQ(plugin->dispatcher(vst::effVendorSpecific, 0x12345678, filecmd::LoadPreset, path, 0.0f), 0);
    // An unknown command number (99) under our tag is also answered 0.
    EXPECT_EQ(plugin->dispatcher(vst::effVendorSpecific, filecmd::kFileCommandTag, 99, path, 0.0f), 0);
    // LastMessage without a buffer gets NotOpened.
    EXPECT_EQ(plugin->dispatcher(vst::effVendorSpecific, filecmd::kFileCommandTag, filecmd::LastMessage, nullptr, 0.0f),
              filecmd::NotOpened);
}
