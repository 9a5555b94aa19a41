// Text in any language through the toolkit: the fonts' coverage, measuring,
// drawing and cutting whole UTF-8 characters, bytes that are not UTF-8, and
// the file chooser and message box showing and editing such names.
#include "TestBitmaps.h"

#include "gui/FileChooserView.h"
#include "gui/Font.h"
#include "gui/Frame.h"
#include "gui/KeySymbols.h"
#include "gui/MessageBoxView.h"
#include "gui/Painter.h"
#include "gui/PngWriter.h"
#include "text/Utf8.h"
#include "text/Utf8Path.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace gui;
namespace fs = std::filesystem;

namespace {

// Names used below, spelled out as UTF-8: Ελληνικά, Кириллица, Ærøskøbing Łódź, 日本語.
const std::string kGreek = "\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac";
const std::string kCyrillic = "\xd0\x9a\xd0\xb8\xd1\x80\xd0\xb8\xd0\xbb\xd0\xbb\xd0\xb8\xd1\x86\xd0\xb0";
const std::string kLatin = "\xc3\x86r\xc3\xb8sk\xc3\xb8" "bing \xc5\x81\xc3\xb3" "d\xc5\xba";
const std::string kJapanese = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";

struct Named {
    const char* name;
    const Font font;
};

std::vector<Named> allFonts()
{
    return {{"small", Font::small()}, {"normal", Font::normal()}, {"condensed", Font::condensed()}};
}

// The picture of one line of text, white on transparent.
Image picture(const Font& font, std::string_view text, int width = 240)
{
    Image image(width, font.lineHeight() + 4);
    Painter(image).drawText(font, text, image.bounds(), Alignment::left, colors::white);
    return image;
}

bool samePixels(const Image& a, const Image& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// The byte offsets where characters start, and the end.
std::vector<std::size_t> boundaries(std::string_view s)
{
    std::vector<std::size_t> out{0};
    for (std::size_t i = 0; i < s.size(); i = text::nextBoundary(s, i))
        out.push_back(text::nextBoundary(s, i));
    return out;
}

bool isBoundary(std::string_view s, std::size_t i)
{
    const auto b = boundaries(s);
    return std::find(b.begin(), b.end(), i) != b.end();
}

void key(Frame& f, Key k, char32_t c = 0)
{
    KeyEvent e;
    e.key = k;
    e.character = c;
    f.keyDown(e);
}

} // namespace

// Every assigned code point of Latin-1 Supplement, Latin Extended-A, Greek
// and Cyrillic has a glyph of its own in every built-in font; Japanese has
// none and shares the replacement's.
TEST(Font, CoversLatinGreekAndCyrillicAtEverySize)
{
    const auto assignedGreek = [](char32_t c) {
        return !(c == 0x378 || c == 0x379 || (c >= 0x380 && c <= 0x383) || c == 0x38B || c == 0x38D || c == 0x3A2);
    };
    for (const Named& f : allFonts()) {
        SCOPED_TRACE(f.name);
        std::vector<char32_t> missing;
        for (char32_t c = 0x20; c <= 0x7E; ++c)
            if (!f.font.hasGlyph(c))
                missing.push_back(c);
        for (char32_t c = 0xA0; c <= 0x17F; ++c)
            if (!f.font.hasGlyph(c))
                missing.push_back(c);
        for (char32_t c = 0x370; c <= 0x3FF; ++c)
            if (assignedGreek(c) && !f.font.hasGlyph(c))
                missing.push_back(c);
        for (char32_t c = 0x400; c <= 0x4FF; ++c)
            if (!f.font.hasGlyph(c))
                missing.push_back(c);
        EXPECT_TRUE(missing.empty()) << missing.size() << " code points without a glyph, the first U+"
                                     << std::hex << unsigned(missing.empty() ? 0 : missing.front());
        // Letters are drawn, not left blank (the space and no-break space are).
        for (char32_t c : {char32_t(0xE9), char32_t(0x142), char32_t(0x3A9), char32_t(0x416)}) {
            EXPECT_GT(f.font.glyph(c).width, 0) << "U+" << std::hex << unsigned(c);
            EXPECT_NE(&f.font.glyph(c), &f.font.glyph(Font::kReplacement));
        }
        for (char32_t c : {char32_t(0x65E5), char32_t(0x7F), char32_t(0x378), char32_t(0x500), text::kReplacement}) {
            EXPECT_FALSE(f.font.hasGlyph(c)) << "U+" << std::hex << unsigned(c);
            EXPECT_EQ(&f.font.glyph(c), &f.font.glyph(Font::kReplacement));
        }
    }
}

// A table of strings in several scripts, with bytes that are not UTF-8:
// the width is the sum of one glyph per character, whatever its bytes.
TEST(Font, MeasuresOneGlyphPerCharacter)
{
    struct Case {
        const char* what;
        std::string text;
        std::u32string characters; // what is drawn, '?' for what the font lacks
    };
    const Case cases[] = {
        {"Greek", kGreek, U"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac"},
        {"Cyrillic", kCyrillic, U"\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430"},
        {"accented Latin", kLatin, U"\u00c6r\u00f8sk\u00f8bing \u0141\u00f3d\u017a"},
        {"Japanese: one replacement per character", kJapanese, U"???"},
        {"broken bytes", "a\xff" "b\xe6\x97", U"a?b?"},
        {"empty", "", U""},
    };
    for (const Named& f : allFonts())
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(f.name) + ", " + c.what);
            int expected = 0;
            for (char32_t ch : c.characters)
                expected += f.font.glyph(ch).advance;
            EXPECT_EQ(f.font.textWidth(c.text), expected);
        }
}

// Japanese draws exactly as question marks, once per character; a letter of
// the new blocks draws its own shape; broken bytes draw as the replacement.
TEST(Painter, DrawsLettersOfEveryBlockAndOneReplacementPerUnknownCharacter)
{
    const Font font = Font::normal();
    EXPECT_TRUE(samePixels(picture(font, kJapanese), picture(font, "???")));
    EXPECT_TRUE(samePixels(picture(font, "x\xe6\x97" "y\xff"), picture(font, "x?y?")));
    EXPECT_FALSE(samePixels(picture(font, kGreek), picture(font, std::string(8, '?'))));
    EXPECT_FALSE(samePixels(picture(font, "\xd0\x96"), picture(font, "?"))) << "Ж";
    EXPECT_FALSE(samePixels(picture(font, "\xc5\x81"), picture(font, "L"))) << "Ł is not L";
}

// Cutting to a width with "..." keeps whole characters from the table's
// strings at every width, and the result fits.
TEST(Font, FitsTextInAnyScriptByWholeCharacters)
{
    const Font font = Font::normal();
    const std::string texts[] = {kGreek + "/" + kCyrillic + ".wav", kLatin, kJapanese + kGreek,
                                 "a\xff\xfe" + kCyrillic + "\xe6\x97"};
    for (const std::string& t : texts)
        for (int width = font.textWidth("...") + 1; width < font.textWidth(t); width += 3) {
            SCOPED_TRACE(t + " in " + std::to_string(width));
            const std::string start = font.fitStart(t, width);
            const std::string end = font.fitEnd(t, width);
            const std::string middle = font.fitMiddle(t, width);
            for (const std::string* fitted : {&start, &end, &middle})
                EXPECT_LE(font.textWidth(*fitted), width);
            ASSERT_EQ(start.substr(start.size() - 3), "...");
            EXPECT_TRUE(isBoundary(t, start.size() - 3));
            EXPECT_EQ(t.compare(0, start.size() - 3, start, 0, start.size() - 3), 0);
            ASSERT_EQ(end.substr(0, 3), "...");
            EXPECT_TRUE(isBoundary(t, t.size() - (end.size() - 3)));
            EXPECT_EQ(t.compare(t.size() - (end.size() - 3), end.size() - 3, end, 3), 0);
            const std::size_t dots = middle.find("...");
            ASSERT_NE(dots, std::string::npos);
            EXPECT_TRUE(isBoundary(t, dots));
            EXPECT_TRUE(isBoundary(t, t.size() - (middle.size() - dots - 3)));
            // As much as fits: one more character would not.
            EXPECT_GT(font.textWidth(start) + font.glyph(text::decodeUtf8(t, start.size() - 3).codePoint).advance,
                      width);
        }
}

// Random bytes measure, draw, cut and wrap without harm.
TEST(Font, RandomBytesAreHarmless)
{
    const Font font = Font::normal();
    std::mt19937 random(7);
    Image target(200, 40);
    for (int round = 0; round < 300; ++round) {
        std::string bytes(std::size_t(random() % 40), '\0');
        for (char& b : bytes)
            b = char(random() % 256);
        Painter(target).drawText(font, bytes, target.bounds(), Alignment::center, colors::white);
        EXPECT_LE(font.textWidth(font.fitMiddle(bytes, 60)), 60);
        EXPECT_LE(font.textWidth(font.fitEnd(bytes, 60)), 60);
        EXPECT_LE(font.textWidth(font.fitStart(bytes, 60)), 60);
        for (const std::string& line : MessageBoxView::wrap(bytes, 50))
            EXPECT_TRUE(line.empty() || font.textWidth(line) <= 50 || text::characterCount(line) == 1);
    }
}

// A word too long for a line of the message box is cut between characters.
TEST(MessageBoxView, CutsOverlongWordsBetweenCharacters)
{
    const Font font = Font::normal();
    const std::string word = kGreek + kCyrillic + kGreek + kCyrillic + kJapanese;
    const auto lines = MessageBoxView::wrap("\"" + word + "\" cannot be opened.", 90);
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(font.textWidth(line), 90) << line;
        EXPECT_TRUE(isBoundary(line, line.size()));
        EXPECT_NE(static_cast<unsigned char>(line.front()) & 0xC0, 0x80) << "starts inside a character";
        joined += line;
    }
    EXPECT_NE(joined.find(word), std::string::npos) << "nothing lost";
}

// A folder with names in Greek, Cyrillic, accented Latin and Japanese: the
// chooser lists them as they are, opens and takes them, and edits a typed
// name one character at a time. Its picture is written to
// chooser-any-language.png for a look.
TEST(FileChooserView, ShowsOpensAndEditsNamesInAnyLanguage)
{
    const fs::path root = fs::temp_directory_path() / ("selvarine-names-" + std::to_string(getpid()));
    fs::remove_all(root);
    const std::string folder = kGreek;
    const std::string files[] = {kCyrillic + ".sxp", kLatin + ".sxp", kJapanese + ".sxp",
                                 "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1.sxp"}; // Ωμέγα.sxp
    fs::create_directories(root / text::pathFromUtf8(folder));
    for (const std::string& f : files)
        std::ofstream(root / text::pathFromUtf8(f)) << "x";
    std::ofstream(root / text::pathFromUtf8(folder + "/" + kCyrillic + ".sxp")) << "x";

    Frame frame(650, 500);
    std::vector<std::optional<std::string>> answers;
    FileChooserView chooser(frame.size(),
                            {"Load Preset", "Preset (*.sxp)", "*.sxp", "sxp", false, root},
                            [&](std::optional<std::string> p) { answers.push_back(p); });
    frame.setModalView(&chooser, nullptr);
    std::vector<std::string> names;
    for (const auto& e : chooser.entries())
        names.push_back(e.name);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], folder) << "the folder first";
    for (const std::string& f : files)
        EXPECT_NE(std::find(names.begin(), names.end(), f), names.end()) << f;

    for (int k = 0; k < 4; ++k)
        key(frame, Key::down);
    ASSERT_EQ(chooser.selected(), 3);
    frame.redrawDirty();
    PngWriter::write("chooser-any-language.png", frame.image());

    // Backspace takes one whole character of the selected name at a time.
    const std::string selected = chooser.name();
    ASSERT_FALSE(chooser.entries()[3].folder);
    ASSERT_EQ(selected, chooser.entries()[3].name);
    for (std::size_t k = 1; k < text::characterCount(selected); ++k)
        key(frame, Key::character, 8);
    EXPECT_EQ(chooser.name(), selected.substr(0, text::nextBoundary(selected, 0)));
    key(frame, Key::character, 8);
    EXPECT_EQ(chooser.name(), "");

    // Typed letters of any block go in whole.
    key(frame, Key::character, U'\u0416'); // Ж
    for (char32_t c : std::u32string(U"\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430x"))
        key(frame, Key::character, c);
    key(frame, Key::character, 8);
    EXPECT_EQ(chooser.name(), "\xd0\x96" + kCyrillic);
    for (std::size_t k = 0; k < 10; ++k)
        key(frame, Key::character, 127);
    EXPECT_EQ(chooser.name(), "");

    // The Greek folder opens by its typed name, and a file in it is taken.
    for (char32_t c : std::u32string(U"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac"))
        key(frame, Key::character, c);
    key(frame, Key::enter);
    EXPECT_EQ(text::utf8FromPath(chooser.folder().filename()), folder);
    ASSERT_EQ(chooser.entries().size(), 1u);
    EXPECT_EQ(chooser.entries()[0].name, kCyrillic + ".sxp");
    key(frame, Key::down);
    key(frame, Key::enter);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].has_value());
    EXPECT_EQ(*answers[0], text::utf8FromPath(fs::canonical(root)) + "/" + folder + "/" + kCyrillic + ".sxp");
    frame.clearModalView();
    fs::remove_all(root);
}

// Keyboard layouts of the fonts' scripts type their letters into the X11
// window: the older Greek, Cyrillic and Latin-2 key symbols as well as the
// Latin-1 and Unicode ones; keys that type nothing give nothing.
TEST(KeySymbols, TypeTheLettersOfTheirLayouts)
{
    struct Case {
        unsigned long symbol;
        char32_t character;
    };
    const Case cases[] = {
        {0x61, U'a'},          {0xe9, 0xE9},          // Latin-1: é
        {0x7e1, 0x3B1},        {0x7d9, 0x3A9},        // Greek_alpha, Greek_OMEGA
        {0x7b2, 0x3AD},        {0x7f3, 0x3C2},        // Greek_epsilonaccent, Greek_finalsmallsigma
        {0x6c1, 0x430},        {0x6f6, 0x416},        // Cyrillic_a, Cyrillic_ZHE
        {0x6a3, 0x451},        {0x6a6, 0x456},        // Cyrillic_io, Ukrainian_i
        {0x1b3, 0x142},        {0x13bd, 0x153},       // lstroke, oe
        {0x1000416, 0x416},    {0x10065e5, 0x65E5},   // Unicode symbols
        {0xff08, 0},           {0xff51, 0},           // BackSpace and Left are keys, not characters
        {0xfe51, 0},           {0x7a0, 0},            // a dead key; a symbol nobody assigned
    };
    for (const Case& c : cases)
        EXPECT_EQ(characterOfKeySymbol(c.symbol), c.character) << std::hex << c.symbol;
}
