#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 text as the program keeps it everywhere (names, paths, labels): one
// character at a time, with bytes that are not UTF-8 read as U+FFFD so that
// any byte string can be measured, drawn, edited and cut without harm.
namespace text {

constexpr char32_t kReplacement = 0xFFFD; // stands for bytes that are not UTF-8

// One character read from UTF-8 bytes: its code point and its bytes.
struct Utf8Character {
    char32_t codePoint; // kReplacement for bytes that are not UTF-8
    std::size_t length; // bytes taken, at least 1
};

// The character that starts at byte `i` (i < text.size()). A broken or cut
// sequence reads as one kReplacement over its longest well-formed start (a
// lone byte when even the first is wrong), so the next character starts at
// the first byte that cannot belong to it.
inline Utf8Character decodeUtf8(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(i);
    if (lead < 0x80)
        return {char32_t(lead), 1};
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF; // range of the second byte
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80; // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;  // no overlong forms
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return {kReplacement, 1};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= text.size())
            return {kReplacement, k};
        const unsigned next = byte(i + k);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return {kReplacement, k};
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length};
}

// Calls f(codePoint) for each character of the text.
template <class F> void forEachCharacter(std::string_view text, F&& f)
{
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Character c = decodeUtf8(text, i);
        f(c.codePoint);
        i += c.length;
    }
}

// Number of characters in the text.
inline std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    forEachCharacter(text, [&](char32_t) { ++count; });
    return count;
}

// The last character boundary at or before byte `limit`: where the text may
// be cut so that it keeps at most `limit` bytes and no part of a character.
inline std::size_t boundaryAtOrBefore(std::string_view text, std::size_t limit)
{
    if (limit >= text.size())
        return text.size();
    std::size_t i = 0;
    while (i < limit) {
        const std::size_t next = i + decodeUtf8(text, i).length;
        if (next > limit)
            break;
        i = next;
    }
    return i;
}

// The start of the character before byte `i` (0 when i is 0).
inline std::size_t previousBoundary(std::string_view text, std::size_t i)
{
    std::size_t start = 0;
    for (std::size_t k = 0; k < i && k < text.size();) {
        start = k;
        k += decodeUtf8(text, k).length;
    }
    return start;
}

// The start of the character after the one at byte `i` (the end at most).
inline std::size_t nextBoundary(std::string_view text, std::size_t i)
{
    return i >= text.size() ? text.size() : i + decodeUtf8(text, i).length;
}

// Appends the UTF-8 bytes of a code point; surrogates and values beyond
// U+10FFFF append kReplacement.
inline void appendUtf8(std::string& text, char32_t c)
{
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = kReplacement;
    if (c < 0x80) {
        text.push_back(char(c));
    } else if (c < 0x800) {
        text.push_back(char(0xC0 | (c >> 6)));
        text.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        text.push_back(char(0xE0 | (c >> 12)));
        text.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(char(0x80 | (c & 0x3F)));
    } else {
        text.push_back(char(0xF0 | (c >> 18)));
        text.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        text.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(char(0x80 | (c & 0x3F)));
    }
}

// Copies a zero-ended string into a field of `size` bytes, cut at a character
// boundary so that it ends with a zero inside the field; the rest of the
// field is left as it was. `size` must be at least 1.
inline void copyCut(char* field, std::size_t size, const char* source)
{
    const std::string_view s = source == nullptr ? std::string_view() : std::string_view(source);
    const std::size_t length = boundaryAtOrBefore(s, size - 1);
    s.copy(field, length);
    field[length] = '\0';
}

} // namespace text
