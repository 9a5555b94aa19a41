/*
 * Checks the plugin's state chunks on a plugin made by StateHost. Bank and single-program chunks
 * must round-trip byte for byte and leave the current program index alone. Wrong sizes or null
 * data are refused without any change. Hostile or random bytes must become records with bounded
 * strings and in-range values that the chain can still run. The helpers chunkOf, personalise and
 * recordAt copy a chunk out as bytes, give each of the 24 programs distinct contents, and read one
 * record out of a bank image after its 8-byte header.
 */
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/StateChunk.h"
#include "tests/plugin/StateHost.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies the bytes at once, because the pointer from getChunk is a snapshot that only lasts until
// the next call.
Bytes chunkOf(Doxaro& plugin, bool single)
{
    void* data = nullptr;
    const vst::VstInt32 size = plugin.getChunk(&data, single);
    const auto* p = static_cast<const unsigned char*>(data);
    return Bytes(p, p + size);
}

// Gives every program something of its own: name, values, flags and path.
void personalise(Doxaro& plugin)
{
    // Program k gets amp gain 0.01·k, reverb 1 − 0.02·k, panel flag k mod 2 and meter flag (k/2)
    // mod 2, so k = 7 gives 0.07, 0.86, 1 and 1. Every third program (0, 3, 6 and so on) gets its
    // own path, and the rest keep "empty".
    for (int k = 0; k < BankImage::kPrograms; ++k) {
        // Each setter acts on the current program, so the program must be selected first.
        plugin.setProgram(k);
        plugin.setProgramName(("Custom " + std::to_string(k)).c_str());
        plugin.setParameter(param::AmpGain, 0.01f * float(k));
        plugin.setParameter(param::Reverb, 1.0f - 0.02f * float(k));
        plugin.setProgramFlags(std::int16_t(k % 2), std::int16_t((k / 2) % 2));
        if (k % 3 == 0)
            plugin.setResponsePath(("/nowhere/response-" + std::to_string(k) + ".wav").c_str());
    }
}

ProgramRecord recordAt(const Bytes& bank, int k)
{
    ProgramRecord r;
    // Records start after the 8-byte bank header and follow one another without gaps, so record k
    // starts at 8 + 476·k.
    std::memcpy(&r, bank.data() + 8 + std::size_t(k) * sizeof(ProgramRecord), sizeof r);
    return r;
}

} // namespace

TEST(StateChunk, BankRoundTripReproducesEveryProgramAndKeepsTheProgramIndex)
{
    auto source = StateHost::makePlugin();
    personalise(*source);
    source->setProgram(3);
    // The source's current program 3 is not carried over: the target stays at 7 and the bank bytes
    // come back identical.
    const Bytes bank = chunkOf(*source, false);
    ASSERT_EQ(bank.size(), 11432u);

    auto target = StateHost::makePlugin();
    target->setProgram(7);
    ASSERT_EQ(target->setChunk(const_cast<unsigned char*>(bank.data()), vst::VstInt32(bank.size()), false), 1);
    EXPECT_EQ(target->getProgram(), 7);
    // The same bytes come back out: names, values, flags and paths of all 24 programs.
    EXPECT_EQ(chunkOf(*target, false), bank);
    for (int k = 0; k < BankImage::kPrograms; ++k) {
        const ProgramRecord r = target->programRecord(k);
        EXPECT_STREQ(r.name, ("Custom " + std::to_string(k)).c_str());
        EXPECT_EQ(r.panelFlag, k % 2);
        EXPECT_EQ(r.meterFlag, (k / 2) % 2);
        EXPECT_STREQ(r.irPath, k % 3 == 0 ? ("/nowhere/response-" + std::to_string(k) + ".wav").c_str() : "empty");
    }
    // The receiver runs its own current program with the new contents.
    EXPECT_FLOAT_EQ(target->getParameter(param::AmpGain), 0.07f);
    EXPECT_FLOAT_EQ(target->getParameter(param::Reverb), 1.0f - 0.14f);
}

TEST(StateChunk, SingleProgramChunkReplacesOnlyTheCurrentProgram)
{
    auto source = StateHost::makePlugin();
    personalise(*source);
    source->setProgram(4);
    const Bytes program = chunkOf(*source, true);
    ASSERT_EQ(program.size(), 476u);

    auto target = StateHost::makePlugin();
    target->setProgram(9);
    // The whole bank is taken before and after, so every other record can be checked byte for byte
    // against its old self.
    const Bytes before = chunkOf(*target, false);
    ASSERT_EQ(target->setChunk(const_cast<unsigned char*>(program.data()), 476, true), 1);
    EXPECT_EQ(target->getProgram(), 9);
    const Bytes after = chunkOf(*target, false);
    for (int k = 0; k < BankImage::kPrograms; ++k) {
        const ProgramRecord r = recordAt(after, k);
        if (k == 9)
            EXPECT_EQ(std::memcmp(&r, program.data(), 476), 0);
        else
            EXPECT_EQ(std::memcmp(&r, before.data() + 8 + k * 476, 476), 0) << k;
    }
    // Slot 9 now holds the source's program 4, whose amp gain from personalise is 0.04.
    EXPECT_FLOAT_EQ(target->getParameter(param::AmpGain), 0.04f);
}

TEST(StateChunk, WrongSizesAnswerZeroAndChangeNothing)
{
    auto plugin = StateHost::makePlugin();
    plugin->setProgram(2);
    const Bytes before = chunkOf(*plugin, false);
    // 20000 bytes of junk is more than any size tried, so each call is refused on its size or null
    // pointer alone.
    Bytes junk(20000, 0x41);
    struct Case {
        void* data;
        int size;
        bool single;
    };
    const Case cases[] = {
        {junk.data(), 475, true},   {junk.data(), 477, true}, {junk.data(), 11432, true}, {junk.data(), 0, true},
        {junk.data(), 11431, false}, {junk.data(), 476, false}, {junk.data(), -1, false},  {nullptr, 11432, false},
        {nullptr, 476, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plugin->setChunk(c.data, c.size, c.single), 0) << c.size << " " << c.single;
        // After each refusal the whole bank and the current program must be unchanged.
        EXPECT_EQ(chunkOf(*plugin, false), before) << c.size << " " << c.single;
        EXPECT_EQ(plugin->getProgram(), 2);
    }
}

TEST(StateChunk, HostileRecordIsMadeSafe)
{
    auto plugin = StateHost::makePlugin();
    plugin->setProgram(1);
    const ProgramRecord previous = plugin->programRecord(1);

    ProgramRecord hostile;
    // Filling the record with 'Z' also breaks the magic and version, yet the load is accepted and
    // the stored header is written with the right values.
    std::memset(&hostile, 'Z', sizeof hostile); // no terminator anywhere, bad header
    for (int i = 0; i < param::Count; ++i)
        hostile.params[i] = 0.5f;
    hostile.params[param::AmpGain] = std::nanf("");
    hostile.params[param::AmpLow] = INFINITY;
    hostile.params[param::AmpMid] = -INFINITY;
    hostile.params[param::AmpHigh] = 7.0f;
    hostile.params[param::AmpPresence] = -3.0f;
    hostile.params[param::Output] = 1e-45f; // denormal but a number: kept
    ASSERT_EQ(plugin->setChunk(&hostile, sizeof hostile, true), 1);

    const ProgramRecord r = plugin->programRecord(1);
    EXPECT_EQ(std::memcmp(r.magic, "PDXV1", 6), 0);
    EXPECT_EQ(r.version, 1);
    EXPECT_EQ(std::string(r.name), std::string(24, 'Z'));
    EXPECT_EQ(std::string(r.irPath), std::string(259, 'Z'));
    char name[64];
    plugin->getProgramName(name);
    EXPECT_EQ(std::string(name), std::string(24, 'Z'));
    // Not a number: the program keeps what it had. Out of range: clamped.
    EXPECT_EQ(r.params[param::AmpGain], previous.params[param::AmpGain]);
    EXPECT_EQ(r.params[param::AmpLow], previous.params[param::AmpLow]);
    EXPECT_EQ(r.params[param::AmpMid], previous.params[param::AmpMid]);
    EXPECT_EQ(r.params[param::AmpHigh], 1.0f);
    EXPECT_EQ(r.params[param::AmpPresence], 0.0f);
    EXPECT_EQ(r.params[param::Output], 1e-45f);
    // The engine's values must match the stored record for every parameter, so no sanitised value
    // differs between the two.
    for (int i = 0; i < param::Count; ++i)
        EXPECT_EQ(plugin->getParameter(i), r.params[i]) << i;
}

TEST(StateChunk, RandomBytesAreHarmless)
{
    // A fixed seed makes the six random banks the same on every run; round r also starts from
    // program r.
    std::mt19937 random(12345);
    std::vector<float> in(256), outL(256), outR(256);
    for (int round = 0; round < 6; ++round) {
        auto plugin = StateHost::makePlugin();
        plugin->setProgram(round);
        Bytes bank(11432);
        for (auto& b : bank)
            b = std::uint8_t(random());
        // Random bytes of the right size are still accepted, so the checks that follow show what
        // the load made of them.
        ASSERT_EQ(plugin->setChunk(bank.data(), vst::VstInt32(bank.size()), false), 1);
        for (int k = 0; k < BankImage::kPrograms; ++k) {
            const ProgramRecord r = plugin->programRecord(k);
            // A name may keep at most 24 characters, a path must end before its field does, and
            // every value must lie in 0 to 1.
            EXPECT_LT(strnlen(r.name, sizeof r.name), 25u);
            EXPECT_LT(strnlen(r.irPath, sizeof r.irPath), sizeof r.irPath);
            for (float v : r.params)
                ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
        }
        // The chain runs with whatever settings the bytes made.
        for (int i = 0; i < 256; ++i)
            in[std::size_t(i)] = 0.5f * std::sin(0.05f * float(i));
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        // Twenty blocks of 256 samples, with the same sine on both inputs, must give only finite
        // output on both channels.
        for (int block = 0; block < 20; ++block) {
            plugin->processReplacing(inputs, outputs, 256);
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE(std::isfinite(outL[std::size_t(i)]) && std::isfinite(outR[std::size_t(i)]));
        }
    }
}

TEST(StateChunk, SnapshotStaysAsTakenUntilTheNextCall)
{
    auto plugin = StateHost::makePlugin();
    void* data = nullptr;
    const vst::VstInt32 size = plugin->getChunk(&data, false);
    // The copy is kept to compare later with the memory the pointer still points to.
    const Bytes taken(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    plugin->setParameter(param::AmpGain, 0.123f);
    plugin->setProgramName("Changed");
    EXPECT_EQ(std::memcmp(data, taken.data(), taken.size()), 0);
    // The next call sees the changes.
    EXPECT_NE(chunkOf(*plugin, false), taken);
}

TEST(StateChunk, SetChunkSendsNoAutomation)
{
    auto source = StateHost::makePlugin();
    personalise(*source);
    const Bytes bank = chunkOf(*source, false);
    auto target = StateHost::makePlugin();
    // Counts are reset after construction, so only what setChunk itself sends is counted.
    StateHost::resetCounts();
    ASSERT_EQ(target->setChunk(const_cast<unsigned char*>(bank.data()), vst::VstInt32(bank.size()), false), 1);
    EXPECT_EQ(StateHost::automations, 0);
}

// Names and paths in Greek and Cyrillic go through the chunk byte for byte,
// as UTF-8 in the fields of old.
TEST(StateChunk, NamesAndPathsInAnyLanguageComeBackWhole)
{
    const std::string name = "\xce\x9a\xcf\x8d\xce\xbc\xce\xb1 \xd0\x96"; // Κύμα Ж
    const std::string path = "/\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac/"
                             "\xd0\x9a\xd0\xb8\xd1\x80\xd0\xb8\xd0\xbb\xd0\xbb\xd0\xb8\xd1\x86\xd0\xb0/room.wav";
    auto source = StateHost::makePlugin();
    source->setProgram(2);
    source->setProgramName(name.c_str());
    ASSERT_TRUE(source->setResponsePath(path.c_str()));
    const Bytes bank = chunkOf(*source, false);
    // Multi-byte characters take more bytes of their fields, but the chunk keeps its fixed size.
    ASSERT_EQ(bank.size(), 11432u) << "the same size as ever";

    auto target = StateHost::makePlugin();
    ASSERT_EQ(target->setChunk(const_cast<unsigned char*>(bank.data()), vst::VstInt32(bank.size()), false), 1);
    EXPECT_EQ(chunkOf(*target, false), bank);
    EXPECT_EQ(std::string(target->programRecord(2).name), name);
    EXPECT_EQ(std::string(target->programRecord(2).irPath), path);
}

// A string that fills its whole field ends at the last character boundary
// that leaves room for the terminator; one that ends inside keeps every byte.
TEST(StateChunk, StringsFillingTheirFieldsEndBetweenCharacters)
{
    const std::string omega = "\xce\xa9"; // Ω, two bytes
    struct Case {
        const char* what;
        std::string name;     // bytes written at the start of the name field (no terminator added)
        std::string path;     // bytes written at the start of the path field
        std::string keptName;
        std::string keptPath;
    };
    // The name field is 28 bytes but keeps at most 24; the path field is 260 bytes and keeps 259.
    // In the first case the two-byte character crosses the limit and is dropped. In the second it
    // ends exactly at the limit and is kept, and everything after the limit is dropped. In the
    // third a terminator inside the field ends the string before any cut is needed.
    const Case cases[] = {
        {"a letter across the limit", std::string(23, 'n') + omega + "ZZZ", std::string(258, 'p') + omega,
         std::string(23, 'n'), std::string(258, 'p')},
        {"a letter just inside the limit", std::string(22, 'n') + omega + "ZZZZ", std::string(257, 'p') + omega + "Z",
         std::string(22, 'n') + omega, std::string(257, 'p') + omega},
        {"a full string that ends inside", std::string(22, 'n') + omega + std::string(1, '\0') + "ZZZ",
         std::string(257, 'p') + omega + std::string(1, '\0'), std::string(22, 'n') + omega,
         std::string(257, 'p') + omega},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto plugin = StateHost::makePlugin();
        plugin->setProgram(1);
        ProgramRecord record = plugin->programRecord(1);
        // These asserts pin the field sizes the cases were built for: 28 bytes for the name and
        // 260 for the path.
        ASSERT_EQ(c.name.size(), sizeof record.name);
        ASSERT_EQ(c.path.size(), sizeof record.irPath);
        std::memcpy(record.name, c.name.data(), sizeof record.name);
        std::memcpy(record.irPath, c.path.data(), sizeof record.irPath);
        ASSERT_EQ(plugin->setChunk(&record, sizeof record, true), 1);
        const ProgramRecord r = plugin->programRecord(1);
        EXPECT_EQ(std::string(r.name), c.keptName);
        EXPECT_EQ(std::string(r.irPath), c.keptPath);
    }
}

// A name given by the host keeps at most 24 bytes, whole characters only.
TEST(StateChunk, ProgramNamesAreCutBetweenCharacters)
{
    auto plugin = StateHost::makePlugin();
    const std::string thirteen = "\xce\x91\xce\x92\xce\x93\xce\x94\xce\x95\xce\x96\xce\x97\xce\x98\xce\x99"
                                 "\xce\x9a\xce\x9b\xce\x9c\xce\x9d"; // 13 Greek capitals, 26 bytes
    // 26 bytes of two-byte characters are cut to 24, which is twelve whole characters.
    plugin->setProgramName(thirteen.c_str());
    EXPECT_EQ(std::string(plugin->programRecord(plugin->getProgram()).name), thirteen.substr(0, 24));
    // With one more byte in front, a cut at 24 bytes would end inside the twelfth character, so
    // that character is dropped and 23 bytes remain: "x" and eleven characters.
    plugin->setProgramName(("x" + thirteen).c_str());
    EXPECT_EQ(std::string(plugin->programRecord(plugin->getProgram()).name), "x" + thirteen.substr(0, 22));
}

