#pragma once

#include <cstdint>

namespace gui {

// One pre-rendered glyph of a FontData: an 8-bit coverage bitmap and its
// placement relative to the pen on the baseline.
struct GlyphData {
    std::uint32_t offset; // first byte of the coverage bitmap in FontData::coverage
    std::uint8_t width;   // bitmap columns
    std::uint8_t height;  // bitmap rows
    std::int8_t left;     // columns from the pen to the bitmap's left edge
    std::int8_t top;      // rows from the baseline up to the bitmap's top edge
    std::uint8_t advance; // pen movement to the next glyph, pixels
};

// A run of consecutive code points that all have glyphs.
struct GlyphRun {
    char32_t first; // code point of the run's first glyph
    char32_t last;  // code point of its last glyph (inclusive)
    int index;      // position of the first glyph in FontData::glyphs
};

// A font rendered at one pixel size at build time (tools/fontgen): printable
// ASCII, Latin-1 Supplement, Latin Extended-A, Greek and Cyrillic, as far as
// the font file has them, anti-aliased, identical on every platform.
struct FontData {
    int pixelSize;                 // nominal size the glyphs were rendered at
    int ascent;                    // pixels from the top of a line to the baseline
    int descent;                   // pixels from the baseline to the bottom of a line
    int runCount;                  // number of runs
    const GlyphRun* runs;          // runCount runs, ascending code points
    const GlyphData* glyphs;       // the glyphs of all runs, in code point order
    const std::uint8_t* coverage;  // the glyph bitmaps, row by row
};

// The fonts built into the toolkit (generated sources).
const FontData& smallFontData();     // for tiny displays and labels
const FontData& normalFontData();    // for menus, labels and displays
const FontData& condensedFontData(); // the normal size, narrower: short texts in narrow fields

} // namespace gui
