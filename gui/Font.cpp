/*
 * Measures UTF-8 text in glyph advances and shortens text too wide for a field, putting "..." at
 * its end, start or middle. Every width goes through glyph(), so a character the font lacks counts
 * as the replacement glyph it draws as. The fit methods return the text unchanged when it fits.
 * Otherwise they add whole characters beside the dots until the next one would overflow.
 */
#include "gui/Font.h"

#include <vector>

namespace gui {

const GlyphData* Font::find(char32_t c) const
{
    // Runs ascend, so a code point below this run's first falls in a gap and the search can end
    // here.
    for (int k = 0; k < data_->runCount; ++k) {
        const GlyphRun& run = data_->runs[k];
        if (c < run.first)
            return nullptr;
        // A run's glyphs are contiguous: in a run 0x41..0x5A at index 10, 'C' is glyph 12.
        if (c <= run.last)
            return &data_->glyphs[run.index + int(c - run.first)];
    }
    return nullptr;
}

const GlyphData& Font::glyph(char32_t c) const
{
    if (const GlyphData* g = find(c))
        return *g;
    // Relies on the font holding a glyph for kReplacement.
    return *find(kReplacement);
}

int Font::textWidth(std::string_view text) const
{
    int width = 0;
    forEachCharacter(text, [&](char32_t c) { width += glyph(c).advance; });
    return width;
}

std::string Font::fitMiddle(std::string_view text, int width) const
{
    if (textWidth(text) <= width)
        return std::string(text);
    // Byte offset and width of every character (a multi-byte sequence is one).
    std::vector<std::size_t> starts;
    std::vector<int> widths;
    for (std::size_t i = 0; i < text.size();) {
        const text::Utf8Character c = text::decodeUtf8(text, i);
        starts.push_back(i);
        widths.push_back(glyph(c.codePoint).advance);
        i += c.length;
    }
    // The extra entry makes starts[count - tail] the text's end when tail is 0.
    starts.push_back(text.size());
    const std::string_view dots = "...";
    int used = textWidth(dots);
    std::size_t head = 0;                // characters kept from the start
    std::size_t tail = 0;                // characters kept from the end
    const std::size_t count = widths.size();
    // Take characters from both ends in turn, the start first, while they fit.
    for (bool fromHead = true; head + tail < count; fromHead = !fromHead) {
        const std::size_t next = fromHead ? head : count - 1 - tail;
        if (used + widths[next] > width)
            break;
        used += widths[next];
        (fromHead ? head : tail) += 1;
    }
    // If the dots alone overflow, head and tail stay 0 and only "..." is returned.
    std::string fitted(text.substr(0, starts[head]));
    fitted += dots;
    fitted += text.substr(starts[count - tail]);
    return fitted;
}

std::string Font::fitStart(std::string_view text, int width) const
{
    if (textWidth(text) <= width)
        return std::string(text);
    const std::string_view dots = "...";
    int used = textWidth(dots);
    std::size_t end = 0; // bytes kept
    while (end < text.size()) {
        const text::Utf8Character c = text::decodeUtf8(text, end);
        if (used + glyph(c.codePoint).advance > width)
            break;
        used += glyph(c.codePoint).advance;
        end += c.length;
    }
    return std::string(text.substr(0, end)) + std::string(dots);
}

std::string Font::fitEnd(std::string_view text, int width) const
{
    if (textWidth(text) <= width)
        return std::string(text);
    const std::string_view dots = "...";
    int used = textWidth(dots);
    std::size_t start = text.size(); // first byte kept
    while (start > 0) {
        // Each step back covers one whole character, measured from its own bytes.
        const std::size_t previous = text::previousBoundary(text, start);
        const int advance = textWidth(text.substr(previous, start - previous));
        if (used + advance > width)
            break;
        used += advance;
        start = previous;
    }
    return std::string(dots) + std::string(text.substr(start));
}

} // namespace gui
