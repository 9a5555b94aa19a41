/*
 * Tests the preset and bank file code: deriving a program name from a path, writing files that
 * must match byte images built by hand from the file layout, and loading them back. Messages are
 * captured rather than displayed, so each test can check exactly which texts appear. Observed
 * snapshots the bank image, the current program and the live parameter values, so a failed or
 * refused operation can be shown to change none of them. Automation counts from StateHost show
 * whether a load pushed values to the host.
 */
#include "plugin/PresetFiles.h"

#include <bit>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plugin/UserMessages.h"
#include "tests/plugin/StateHost.h"
#include "tests/support/WavFixture.h"

using fixture::Bytes;
using fixture::TempFile;

namespace {

// Records the messages instead of showing them, so a test can assert both their count and their
// exact text.
struct CapturedMessages : UserMessages {
    std::vector<std::string> texts; // every message shown, in order
    void show(const char* text) override { texts.emplace_back(text); }
};

// The whole observable state: the bank image, the current program and the values the engine runs.
struct Observed {
    // The defaulted == compares all three members, so any single difference fails the check.
    Bytes bank;
    int program = 0;
    std::vector<float> values;
    bool operator==(const Observed&) const = default;
};

Observed observe(Doxaro& plugin)
{
    Observed o;
    void* data = nullptr;
    const vst::VstInt32 size = plugin.getChunk(&data, false);
    // The same whole-bank chunk the host would save, copied out of the plug-in's buffer.
    o.bank.assign(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    o.program = plugin.getProgram();
    for (int i = 0; i < param::Count; ++i)
        o.values.push_back(plugin.getParameter(i));
    return o;
}

// A record laid out by hand from the file format: magic at 0, version at 6,
// name at 8 (28 bytes), 44 little-endian floats at 36, panel flag at 212,
// meter flag at 214, path area at 216 (260 bytes, zeros in our files).
Bytes handRecord(const char* name, const std::vector<float>& values, int panel, int meter, std::uint16_t version = 1,
                 const char* magic = "PDXV1")
{
    Bytes b(476, 0);
    std::memcpy(b.data(), magic, 5);
    b[6] = std::uint8_t(version);
    b[7] = std::uint8_t(version >> 8);
    // At most 28 bytes are copied; a 28-byte name leaves no terminator in the field.
    std::memcpy(b.data() + 8, name, std::min<std::size_t>(std::strlen(name), 28));
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Each float's bits are stored low byte first; for example, 1.0f (0x3F800000) becomes 00
        // 00 80 3F.
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(values[i]);
        for (int k = 0; k < 4; ++k)
            b[36 + 4 * i + std::size_t(k)] = std::uint8_t(bits >> (8 * k));
    }
    b[212] = std::uint8_t(panel);
    b[213] = std::uint8_t(panel >> 8);
    b[214] = std::uint8_t(meter);
    b[215] = std::uint8_t(meter >> 8);
    return b;
}

Bytes handBank(const std::vector<Bytes>& records, std::uint16_t version = 1, const char* magic = "BDXV1")
{
    // An 8-byte header (magic, zero byte, version) followed by the records as given, with no count
    // field; the loader must infer 24 from the size.
    Bytes b(8, 0);
    std::memcpy(b.data(), magic, 5);
    b[6] = std::uint8_t(version);
    b[7] = std::uint8_t(version >> 8);
    for (const Bytes& r : records)
        b.insert(b.end(), r.begin(), r.end());
    return b;
}

std::vector<float> valuesOf(Doxaro& plugin)
{
    std::vector<float> v;
    for (int i = 0; i < param::Count; ++i)
        v.push_back(plugin.getParameter(i));
    return v;
}

std::vector<float> patternValues(int seed)
{
    std::vector<float> v;
    // Values run from 0 to 1 in steps of 0.01. For example, seed 3 gives 0.39 for i = 0 and (70 +
    // 39) % 101 = 8, so 0.08, for i = 10; different seeds give different sets.
    for (int i = 0; i < param::Count; ++i)
        v.push_back(float((i * 7 + seed * 13) % 101) / 100.0f);
    return v;
}

std::string programName(Doxaro& plugin)
{
    // 64 bytes leaves room beyond the name field, so an overlong name would show up as extra
    // characters.
    char name[64] = {};
    plugin.getProgramName(name);
    return name;
}

} // namespace

TEST(PresetFiles, NameComesFromTheLastPathComponentWithoutExtension)
{
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"/home/user/presets/My.Lead.Sound.sxp", "My.Lead.Sound"},
        {"C:\\Presets\\Crunch.sxp", "Crunch"},
        {"C:\\mixed/dir.v2\\Clean", "Clean"},
        {"Plain", "Plain"},
        {"dir/.sxp", ""},
        {"/x/abcdefghijklmnopqrstuvwxyz0123.sxp", "abcdefghijklmnopqrstuvwx"}, // 30 characters before the dot
        {"/x/abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwx"},
        // UTF-8 names keep at most 24 bytes, cut between two characters:
        // "Ελληνικά Κύμα" is 25 bytes, its last letter would straddle the limit.
        {"/\xce\x95\xce\xbb/\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac "
         "\xce\x9a\xcf\x8d\xce\xbc\xce\xb1.sxp",
         "\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac \xce\x9a\xcf\x8d\xce\xbc"},
        {"x:\\\xd0\x9a\xd0\xb8\xd1\x80.sxp", "\xd0\x9a\xd0\xb8\xd1\x80"}, // Кир
    };
    for (const Case& c : cases) {
        char name[ProgramRecord::kNameSize];
        // The 'X' fill shows whether nameFromPath writes its own terminator.
        std::memset(name, 'X', sizeof name);
        PresetFiles::nameFromPath(c.path, name);
        EXPECT_STREQ(name, c.name) << c.path;
    }
}

TEST(PresetFiles, SavePresetWritesTheRecordAndRenamesTheProgram)
{
    auto plugin = StateHost::makePlugin();
    CapturedMessages messages;
    PresetFiles files(*plugin, messages);
    plugin->setProgram(6);
    plugin->setParameter(param::AmpGain, 0.625f);
    // Panel flag 0 and meter flag 1, as the expected record below encodes them.
    plugin->setProgramFlags(0, 1);
    plugin->setResponsePath("/somewhere/cab.wav");

    TempFile file("My.Lead.Sound.sxp");
    ASSERT_EQ(files.savePreset(file.c_str()), PresetFiles::Result::Done);
    EXPECT_EQ(programName(*plugin), "My.Lead.Sound");
    // Byte for byte the layout, with the path area left empty.
    EXPECT_EQ(file.read(), handRecord("My.Lead.Sound", valuesOf(*plugin), 0, 1));
    // Saving does not clear the program's own path.
    EXPECT_STREQ(plugin->programRecord(6).irPath, "/somewhere/cab.wav");
    EXPECT_TRUE(messages.texts.empty());

    TempFile longName("abcdefghijklmnopqrstuvwxyz0123.sxp");
    ASSERT_EQ(files.savePreset(longName.c_str()), PresetFiles::Result::Done);
    EXPECT_EQ(programName(*plugin), "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(longName.read(), handRecord("abcdefghijklmnopqrstuvwx", valuesOf(*plugin), 0, 1));
}

TEST(PresetFiles, SaveToAPathThatCannotBeOpenedChangesNothing)
{
    auto plugin = StateHost::makePlugin();
    CapturedMessages messages;
    PresetFiles files(*plugin, messages);
    const Observed before = observe(*plugin);
    // The folder is never created, so opening must fail for both the preset and the bank.
    const std::string path = testing::TempDir() + "no-such-folder/preset.sxp";
    EXPECT_EQ(files.savePreset(path.c_str()), PresetFiles::Result::NotOpened);
    EXPECT_EQ(files.saveBank(path.c_str()), PresetFiles::Result::NotOpened);
    EXPECT_EQ(observe(*plugin), before);
    EXPECT_TRUE(messages.texts.empty());
}

TEST(PresetFiles, LoadPresetAppliesNameValuesAndFlagsButKeepsThePath)
{
    const std::vector<float> values = patternValues(3);
    // A name that fills its whole field without a terminator: only 24 characters are taken.
    Bytes record = handRecord("", values, 0, 0, 1);
    // A 28-byte name with no terminator: the program name is cut at 24 bytes.
    std::memset(record.data() + 8, 'N', 28);
    // Text in the path area must be ignored on load.
    std::memcpy(record.data() + 216, "/ignored/in/presets.wav", 23);
    // 256 puts 0 in byte 6 and 1 in byte 7; both encodings are expected to load.
    for (std::uint16_t version : {std::uint16_t(1), std::uint16_t(256)}) {
        record[6] = std::uint8_t(version);
        record[7] = std::uint8_t(version >> 8);
        TempFile file("load.sxp", record);
        auto plugin = StateHost::makePlugin();
        CapturedMessages messages;
        PresetFiles files(*plugin, messages);
        plugin->setProgram(11);
        plugin->setResponsePath("/kept/response.wav");
        // Only automations made by the load itself are counted.
        StateHost::resetCounts();
        ASSERT_EQ(files.loadPreset(file.c_str()), PresetFiles::Result::Done) << version;
        EXPECT_TRUE(messages.texts.empty());
        EXPECT_EQ(plugin->getProgram(), 11);
        EXPECT_EQ(programName(*plugin), std::string(24, 'N'));
        EXPECT_EQ(valuesOf(*plugin), values);
        const ProgramRecord r = plugin->programRecord(11);
        EXPECT_EQ(std::vector<float>(r.params, r.params + param::Count), values);
        EXPECT_EQ(r.panelFlag, 0);
        EXPECT_EQ(r.meterFlag, 0);
        EXPECT_STREQ(r.irPath, "/kept/response.wav");
        // One automation notice per parameter, as the loaded values are pushed to the host.
        EXPECT_EQ(StateHost::automations, param::Count);
    }
}

TEST(PresetFiles, RejectedFilesShowTheirMessageAndChangeNothing)
{
    const std::vector<float> values = patternValues(5);
    const Bytes preset = handRecord("Good", values, 1, 1);
    // A well-formed bank of 24 identical records, reused below as a wrong-kind file.
    const Bytes bank = handBank(std::vector<Bytes>(24, preset));
    struct Case {
        const char* what;
        bool isBank;
        Bytes bytes;
        const char* message; // nullptr: nothing shown
    };
    const Case cases[] = {
        {"preset version 2", false, handRecord("Newer", values, 1, 1, 2), PresetFiles::kPresetNewer},
        {"preset with the bank magic", false, handRecord("Bank", values, 1, 1, 1, "BDXV1"), PresetFiles::kPresetBroken},
        {"preset cut after its header", false, Bytes(preset.begin(), preset.begin() + 300), PresetFiles::kPresetBroken},
        {"preset shorter than a header", false, Bytes(preset.begin(), preset.begin() + 5), PresetFiles::kPresetBroken},
        {"empty preset", false, Bytes{}, PresetFiles::kPresetBroken},
        {"bank version 2", true, handBank(std::vector<Bytes>(24, preset), 2), PresetFiles::kBankNewer},
        {"bank with the preset magic", true, handBank(std::vector<Bytes>(24, preset), 1, "PDXV1"), PresetFiles::kBankBroken},
        {"bank file given as a preset", false, bank, PresetFiles::kPresetBroken},
        {"preset file given as a bank", true, preset, PresetFiles::kBankBroken},
        {"bank cut after its header", true, Bytes(bank.begin(), bank.begin() + 11431), PresetFiles::kBankBroken},
    };
    for (const Case& c : cases) {
        TempFile file("rejected.bin", c.bytes);
        auto plugin = StateHost::makePlugin();
        CapturedMessages messages;
        PresetFiles files(*plugin, messages);
        plugin->setProgram(5);
        const Observed before = observe(*plugin);
        StateHost::resetCounts();
        const auto result = c.isBank ? files.loadBank(file.c_str()) : files.loadPreset(file.c_str());
        EXPECT_EQ(result, PresetFiles::Result::Rejected) << c.what;
        // Exactly one message per refusal, so a loader that showed two texts would fail here.
        ASSERT_EQ(messages.texts.size(), 1u) << c.what;
        EXPECT_EQ(messages.texts[0], c.message) << c.what;
        EXPECT_EQ(observe(*plugin), before) << c.what;
        // A refused file pushes nothing to the host.
        EXPECT_EQ(StateHost::automations, 0) << c.what;
    }
}

TEST(PresetFiles, MessagesReadExactly)
{
    // The texts are compared whole, including the space before each line break.
    EXPECT_STREQ(PresetFiles::kPresetNewer, "This preset is saved using the newer version of Orvandel Selvarine. \n"
                                            "Please visit https://www.doxaro.com to get the updated version of Orvandel Selvarine.");
    EXPECT_STREQ(PresetFiles::kBankNewer, "This preset bank is saved using the newer version of Orvandel Selvarine. \n"
                                          "Please visit https://www.doxaro.com to get the updated version of Orvandel Selvarine.");
    EXPECT_STREQ(PresetFiles::kPresetBroken, "Error! Cannot load the preset, the file is either incompatible or broken.");
    EXPECT_STREQ(PresetFiles::kBankBroken, "Error! Cannot load the preset bank, the file is either incompatible or broken.");
}

TEST(PresetFiles, MissingFileChangesNothingAndShowsNothing)
{
    auto plugin = StateHost::makePlugin();
    CapturedMessages messages;
    PresetFiles files(*plugin, messages);
    const Observed before = observe(*plugin);
    // The file is never created, so both loads fail to open and show nothing.
    const std::string path = testing::TempDir() + "missing.sxp";
    EXPECT_EQ(files.loadPreset(path.c_str()), PresetFiles::Result::NotOpened);
    EXPECT_EQ(files.loadBank(path.c_str()), PresetFiles::Result::NotOpened);
    EXPECT_EQ(observe(*plugin), before);
    EXPECT_TRUE(messages.texts.empty());
}

TEST(PresetFiles, SaveBankWritesEveryProgramByteForByte)
{
    auto plugin = StateHost::makePlugin();
    CapturedMessages messages;
    PresetFiles files(*plugin, messages);
    std::vector<Bytes> expected;
    for (int k = 0; k < 24; ++k) {
        plugin->setProgram(k);
        if (k == 4)
            plugin->setProgramName("Renamed Four");
        if (k == 8)
            plugin->setResponsePath("/not/in/bank/files.wav");
        // Bit 0 of k sets the panel flag and bit 1 the meter flag; for example, k = 6 gives panel
        // 0 and meter 1.
        plugin->setProgramFlags(std::int16_t(k & 1), std::int16_t((k >> 1) & 1));
        const ProgramRecord r = plugin->programRecord(k);
        // Each expected record is built from the program's own state, with the path area left
        // zero, so program 8's response path must not appear in the file.
        expected.push_back(handRecord(r.name, std::vector<float>(r.params, r.params + param::Count), k & 1, (k >> 1) & 1));
    }
    plugin->setProgram(2);
    const Observed before = observe(*plugin);
    TempFile file("all.sxb");
    ASSERT_EQ(files.saveBank(file.c_str()), PresetFiles::Result::Done);
    EXPECT_EQ(file.read(), handBank(expected));
    // Saving a bank leaves the current program and the live values unchanged.
    EXPECT_EQ(observe(*plugin), before);
}

TEST(PresetFiles, LoadBankReplacesProgramsAndReappliesTheCurrentOne)
{
    std::vector<Bytes> records;
    for (int k = 0; k < 24; ++k) {
        Bytes r = handRecord(("Bank " + std::to_string(k)).c_str(), patternValues(k), k % 2, 1 - k % 2);
        // Record headers and path areas in a bank file are not examined.
        r[0] = 'Q';
        r[6] = 9;
        std::memcpy(r.data() + 216, "/from/the/file.wav", 18);
        records.push_back(r);
    }
    // A name without a terminator in its field.
    std::memset(records[7].data() + 8, 'L', 28);
    TempFile file("load.sxb", handBank(records));

    auto plugin = StateHost::makePlugin();
    CapturedMessages messages;
    PresetFiles files(*plugin, messages);
    plugin->setProgram(3);
    // Program 3 gets a path, then program 5 becomes current, so the load must keep a non-current
    // program's path too.
    plugin->setResponsePath("/mine/three.wav");
    plugin->setProgram(5);
    StateHost::resetCounts();
    ASSERT_EQ(files.loadBank(file.c_str()), PresetFiles::Result::Done);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(plugin->getProgram(), 5);
    // Only the current program is reapplied, so the automation count equals one per parameter, not
    // 24 times that.
    EXPECT_EQ(StateHost::automations, param::Count);
    EXPECT_EQ(valuesOf(*plugin), patternValues(5));
    for (int k = 0; k < 24; ++k) {
        const ProgramRecord r = plugin->programRecord(k);
        // Six bytes are compared, so the zero after the 5-byte magic is checked as well; each
        // record's header is rewritten regardless of the file.
        EXPECT_EQ(std::memcmp(r.magic, "PDXV1", 6), 0) << k;
        EXPECT_EQ(r.version, 1) << k;
        EXPECT_EQ(std::string(r.name), k == 7 ? std::string(24, 'L') : "Bank " + std::to_string(k)) << k;
        EXPECT_EQ(std::vector<float>(r.params, r.params + param::Count), patternValues(k)) << k;
        EXPECT_EQ(r.panelFlag, k % 2) << k;
        EXPECT_EQ(r.meterFlag, 1 - k % 2) << k;
        // Paths in the file are ignored: program 3 keeps its own path, and the others keep
        // "empty".
        EXPECT_STREQ(r.irPath, k == 3 ? "/mine/three.wav" : "empty") << k;
    }
}

TEST(PresetFiles, SavedFilesLoadBackIntoAnotherInstance)
{
    auto source = StateHost::makePlugin();
    CapturedMessages messages;
    PresetFiles sourceFiles(*source, messages);
    source->setProgram(14);
    source->setParameter(param::AmpMid, 0.3125f);
    TempFile preset("Round Trip.sxp");
    TempFile bank("Round Trip.sxb");
    ASSERT_EQ(sourceFiles.savePreset(preset.c_str()), PresetFiles::Result::Done);
    ASSERT_EQ(sourceFiles.saveBank(bank.c_str()), PresetFiles::Result::Done);

    auto target = StateHost::makePlugin();
    PresetFiles targetFiles(*target, messages);
    // The preset lands in program 0, not 14, yet the live values must still match the source's.
    target->setProgram(0);
    ASSERT_EQ(targetFiles.loadPreset(preset.c_str()), PresetFiles::Result::Done);
    EXPECT_EQ(programName(*target), "Round Trip");
    EXPECT_EQ(valuesOf(*target), valuesOf(*source));
    // Program 14 is made current before the bank loads, so the values it reapplies are the ones
    // changed in the source.
    target->setProgram(14);
    ASSERT_EQ(targetFiles.loadBank(bank.c_str()), PresetFiles::Result::Done);
    EXPECT_EQ(valuesOf(*target), valuesOf(*source));
    for (int k = 0; k < 24; ++k)
        EXPECT_STREQ(target->programRecord(k).name, source->programRecord(k).name) << k;
    EXPECT_TRUE(messages.texts.empty());
}

// Presets and banks in a folder named in Greek and Cyrillic save and load,
// and the preset's name is the file's.
TEST(PresetFiles, FilesInFoldersNamedInAnyLanguageSaveAndLoad)
{
    // The TempFile serves only to name a path in the temporary folder; the directory itself is
    // created on the next line.
    const std::string folder = TempFile("\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac").path();
    std::filesystem::create_directories(folder);
    const std::string preset = folder + "/\xd0\x9a\xd0\xb8\xd1\x80\xd0\xb8\xd0\xbb\xd0\xbb\xd0\xb8\xd1\x86\xd0\xb0.sxp";
    const std::string bank = folder + "/\xce\xa4\xcf\x81\xce\xac\xcf\x80\xce\xb5\xce\xb6\xce\xb1.sxb";
    auto source = StateHost::makePlugin();
    CapturedMessages messages;
    PresetFiles sourceFiles(*source, messages);
    source->setProgram(5);
    source->setParameter(param::AmpMid, 0.625f);
    ASSERT_EQ(sourceFiles.savePreset(preset.c_str()), PresetFiles::Result::Done);
    ASSERT_EQ(sourceFiles.saveBank(bank.c_str()), PresetFiles::Result::Done);

    auto target = StateHost::makePlugin();
    PresetFiles targetFiles(*target, messages);
    ASSERT_EQ(targetFiles.loadPreset(preset.c_str()), PresetFiles::Result::Done);
    EXPECT_EQ(programName(*target), "\xd0\x9a\xd0\xb8\xd1\x80\xd0\xb8\xd0\xbb\xd0\xbb\xd0\xb8\xd1\x86\xd0\xb0");
    EXPECT_EQ(valuesOf(*target), valuesOf(*source));
    target->setProgram(5);
    ASSERT_EQ(targetFiles.loadBank(bank.c_str()), PresetFiles::Result::Done);
    for (int k = 0; k < 24; ++k)
        EXPECT_STREQ(target->programRecord(k).name, source->programRecord(k).name) << k;
    EXPECT_TRUE(messages.texts.empty());
    // Removes the folder and both files so later runs start clean.
    std::filesystem::remove_all(folder);
}
