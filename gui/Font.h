#pragma once

#include "gui/FontData.h"
#include "text/Utf8.h"

#include <string>
#include <string_view>

namespace gui {

// Text metrics and glyph lookup over one built-in FontData. Text is UTF-8:
// every character is measured, drawn and cut whole. A character the font does
// not hold, and each run of bytes that is not UTF-8, draws as one '?'.
class Font {
public:
    explicit Font(const FontData& data) : data_(&data) {}

    static Font small() { return Font(smallFontData()); }
    static Font normal() { return Font(normalFontData()); }
    static Font condensed() { return Font(condensedFontData()); }

    // What stands for a character the font does not have.
    static constexpr char32_t kReplacement = U'?';

    int ascent() const { return data_->ascent; }
    int descent() const { return data_->descent; }
    int lineHeight() const { return data_->ascent + data_->descent; }
    int textWidth(std::string_view text) const;
    // The text itself when it fits `width` pixels, else its beginning and
    // its end with "..." between them, as much of both as fits (a file name
    // keeps its start and its last characters). Cuts between characters.
    std::string fitMiddle(std::string_view text, int width) const;
    // The text when it fits, else as much of its start as fits followed by "...".
    std::string fitStart(std::string_view text, int width) const;
    // The text when it fits, else "..." followed by as much of its end as fits.
    std::string fitEnd(std::string_view text, int width) const;

    // True when the font has a glyph of its own for the code point.
    bool hasGlyph(char32_t c) const { return find(c) != nullptr; }
    // The glyph of a code point, or the replacement's when the font has none.
    const GlyphData& glyph(char32_t c) const;
    const std::uint8_t* coverage(const GlyphData& g) const { return data_->coverage + g.offset; }

    // Calls f(codePoint) for each character of UTF-8 text (U+FFFD for bytes
    // that are not UTF-8).
    template <class F> static void forEachCharacter(std::string_view text, F&& f)
    {
        text::forEachCharacter(text, f);
    }
    // Bytes of the character that starts at byte `i` (at least 1, at most to the end).
    static std::size_t characterLength(std::string_view text, std::size_t i)
    {
        return text::decodeUtf8(text, i).length;
    }

private:
    const GlyphData* find(char32_t c) const;

    const FontData* data_; // never null, static data
};

} // namespace gui
