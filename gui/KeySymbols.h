#pragma once

namespace gui {

// The character an X11 key symbol types, or 0 for a symbol that types none
// (arrows, Return, modifiers, dead keys). Covers the symbols the keyboard
// layouts of the fonts' scripts send: Latin-1 (the symbol is the code point),
// the Unicode range (0x01000000 + code point), and the older symbols of
// Latin-2, -3 and -4, Cyrillic and Greek (a table). Platform-free, so that it
// can be tested without a display.
char32_t characterOfKeySymbol(unsigned long symbol);

} // namespace gui
