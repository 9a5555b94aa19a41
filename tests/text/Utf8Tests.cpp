// UTF-8 as the program reads it: well-formed characters of one to four
// bytes, and every kind of broken sequence read as one replacement per
// maximal broken part; cuts that never split a character; paths that keep
// their names through the conversion.
#include "text/Utf8.h"
#include "text/Utf8Path.h"

#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Short alias so the case table below stays readable; each R is one replacement character the
// decoder must produce.
constexpr char32_t R = text::kReplacement;

// Two parallel lists with one entry per character read: its code point and how many bytes it took.
struct Decoded {
    std::u32string codePoints;
    std::vector<std::size_t> lengths;
};

// Steps through the whole string by each character's length. The loop always ends because
// decodeUtf8 takes at least one byte even for broken input. For example, "x\xe6\x97" gives x (1
// byte), then one replacement spanning 2 bytes, because the three-byte sequence is cut by the end.
Decoded decodeAll(std::string_view s)
{
    Decoded d;
    for (std::size_t i = 0; i < s.size();) {
        const text::Utf8Character c = text::decodeUtf8(s, i);
        d.codePoints.push_back(c.codePoint);
        d.lengths.push_back(c.length);
        i += c.length;
    }
    return d;
}

} // namespace

TEST(Utf8, DecodesWholeCharactersAndReadsBrokenBytesAsReplacements)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string codePoints;
        std::vector<std::size_t> lengths;
    };
    // Broken cases are traced through decodeUtf8's second-byte ranges. "\xc0" is never a lead
    // byte, so it and the following "\xaf" are each a lone replacement. "\xe0" needs a second byte
    // of A0 to BF, "\xed" needs 80 to 9F, and "\xf4" needs 80 to 8F. So each of those fails at its
    // second byte, leaving every byte as its own replacement. "\xe6\x97" followed by A fails only
    // at the third byte, so it yields one replacement of length 2.
    const Case cases[] = {
        {"ASCII", "A~", U"A~", {1, 1}},
        {"accented Latin", "\xc3\xa9\xc5\x82", U"\u00e9\u0142", {2, 2}},
        {"Greek", "\xce\xa9\xce\xbb", U"\u03a9\u03bb", {2, 2}},
        {"Cyrillic", "\xd0\x96", U"\u0416", {2}},
        {"Japanese", "\xe6\x97\xa5\xe6\x9c\xac", U"\u65e5\u672c", {3, 3}},
        {"outside the basic plane", "\xf0\x9f\x8e\xb8", U"\U0001F3B8", {4}},
        {"lone continuation byte", "a\x80" "b", {U'a', R, U'b'}, {1, 1, 1}},
        {"byte never in UTF-8", "\xff", {R}, {1}},
        {"overlong slash", "\xc0\xaf", {R, R}, {1, 1}},
        {"overlong three-byte form", "\xe0\x80\xaf", {R, R, R}, {1, 1, 1}},
        {"surrogate", "\xed\xa0\x80", {R, R, R}, {1, 1, 1}},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", {R, R, R, R}, {1, 1, 1, 1}},
        {"sequence cut by the end", "x\xe6\x97", {U'x', R}, {1, 2}},
        {"sequence cut by a letter", "\xe6\x97" "A", {R, U'A'}, {2, 1}},
        {"four-byte start cut short", "\xf0\x9f\x8e", {R}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decodeAll(c.bytes);
        EXPECT_EQ(d.codePoints, c.codePoints);
        EXPECT_EQ(d.lengths, c.lengths);
        // characterCount must agree with the number of characters decodeAll found.
        EXPECT_EQ(text::characterCount(c.bytes), c.codePoints.size());
    }
}

TEST(Utf8, EncodesWhatItDecodes)
{
    // These values cover encodings of one, two, three and four bytes.
    for (char32_t c : {U'A', char32_t(0xE9), char32_t(0x3A9), char32_t(0x416), char32_t(0x65E5), char32_t(0x1F3B8)}) {
        std::string bytes;
        text::appendUtf8(bytes, c);
        const text::Utf8Character back = text::decodeUtf8(bytes, 0);
        EXPECT_EQ(back.codePoint, c);
        EXPECT_EQ(back.length, bytes.size());
    }
    std::string surrogate;
    // U+D800 is a surrogate, so appendUtf8 writes U+FFFD instead, whose bytes are EF BF BD.
    text::appendUtf8(surrogate, 0xD800);
    EXPECT_EQ(surrogate, "\xef\xbf\xbd") << "not UTF-8: written as the replacement";
}

// "Κύμα" is 8 bytes, two per letter: every cut falls between two letters.
TEST(Utf8, CutsAndStepsFallBetweenCharacters)
{
    const std::string wave = "\xce\x9a\xcf\x8d\xce\xbc\xce\xb1"; // Κύμα
    const std::string mixed = "a\xe6\x97\xa5" "b";               // a日b
    struct Case {
        const std::string* text;
        std::size_t limit;
        std::size_t cut;
    };
    // Limits inside a character drop back to its start: in Κύμα, limit 1 gives 0 and limit 3 gives
    // 2. In a日b, limits 2 and 3 give 1 because 日 spans bytes 1 to 3. Any limit at or past the size
    // gives the size.
    const Case cases[] = {
        {&wave, 0, 0}, {&wave, 1, 0}, {&wave, 2, 2}, {&wave, 3, 2}, {&wave, 7, 6}, {&wave, 8, 8}, {&wave, 100, 8},
        {&mixed, 1, 1}, {&mixed, 2, 1}, {&mixed, 3, 1}, {&mixed, 4, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::boundaryAtOrBefore(*c.text, c.limit), c.cut) << *c.text << " at " << c.limit;

    // The walk visits starts 0, 1 and 4 in a日b; the last start below 5 is 4.
    EXPECT_EQ(text::previousBoundary(mixed, 5), 4u);
    EXPECT_EQ(text::previousBoundary(mixed, 4), 1u);
    EXPECT_EQ(text::previousBoundary(mixed, 1), 0u);
    EXPECT_EQ(text::previousBoundary(mixed, 0), 0u);
    EXPECT_EQ(text::nextBoundary(mixed, 1), 4u);
    // At the end of the text there is no next character, so the end itself is returned.
    EXPECT_EQ(text::nextBoundary(mixed, 5), 5u);
    // Broken bytes are steps of their own.
    EXPECT_EQ(text::previousBoundary("a\xff\xfe", 3), 2u);
}

TEST(Utf8, CopyIntoAFieldEndsInsideItBetweenCharacters)
{
    // Only 7 of the 8 bytes are offered, so field[7] keeps its '#' as a sentinel. The cut limit is
    // then 6 bytes, which ends exactly after μ.
    char field[8];
    std::memset(field, '#', sizeof field);
    text::copyCut(field, 7, "\xce\x9a\xcf\x8d\xce\xbc\xce\xb1"); // Κύμα: 8 bytes for 6 of room
    EXPECT_STREQ(field, "\xce\x9a\xcf\x8d\xce\xbc");
    EXPECT_EQ(field[7], '#') << "nothing written past the field";
    // A null source counts as empty, so only the terminating zero is written.
    text::copyCut(field, 7, nullptr);
    EXPECT_STREQ(field, "");
}

// A file in a folder named in Greek and Cyrillic opens through the UTF-8 path
// on every platform, and the folder's listing gives the same UTF-8 names back.
TEST(Utf8Path, FilesInFoldersWithNamesInAnyLanguageOpen)
{
    namespace fs = std::filesystem;
    // The process id keeps parallel test processes from sharing the folder.
    const std::string root = text::utf8FromPath(fs::temp_directory_path()) + "/selvarine-text-" +
                             std::to_string(getpid());
    const std::string folder = root + "/\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac/"
                                      "\xd0\x9a\xd0\xb8\xd1\x80\xd0\xb8\xd0\xbb\xd0\xbb\xd0\xb8\xd1\x86\xd0\xb0";
    const std::string name = "\xe6\x97\xa5\xe6\x9c\xac.txt"; // 日本.txt
    fs::create_directories(text::pathFromUtf8(folder));
    std::FILE* out = text::openFile(folder + "/" + name, "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("ok", out);
    std::fclose(out);

    std::ifstream in(text::pathFromUtf8(folder + "/" + name), std::ios::binary);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "ok");
    std::vector<std::string> listed;
    // The listing must give back exactly one entry, byte for byte the UTF-8 name that was written.
    for (const auto& entry : fs::directory_iterator(text::pathFromUtf8(folder)))
        listed.push_back(text::utf8FromPath(entry.path().filename()));
    EXPECT_EQ(listed, std::vector<std::string>{name});
    // A file that does not exist yields null rather than a stream.
    EXPECT_EQ(text::openFile(folder + "/absent.txt", "rb"), nullptr);
    fs::remove_all(text::pathFromUtf8(root));
}
