#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

// File paths kept as UTF-8 strings inside the program. These are the only
// conversions between them and the system's paths: on Windows a path built
// here holds the wide characters the …W calls and _wfopen take, so a name in
// any language opens; elsewhere the bytes pass through unchanged.
namespace text {

// The path named by UTF-8 text; an empty path when the text is not UTF-8
// and the system keeps paths in another form (Windows), so that bytes which
// name no file open nothing.
inline std::filesystem::path pathFromUtf8(std::string_view utf8) noexcept
{
    try {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    } catch (...) {
        return {};
    }
}

// The UTF-8 text of a path; empty when the system's form of it has no UTF-8
// equivalent (a lone surrogate in a Windows name).
inline std::string utf8FromPath(const std::filesystem::path& path) noexcept
{
    try {
        const std::u8string u8 = path.u8string();
        return std::string(u8.begin(), u8.end());
    } catch (...) {
        return {};
    }
}

#ifdef _WIN32
// Wide (UTF-16) text for the …W calls of Windows, and UTF-8 text from their
// answers; empty when the text cannot be converted.
inline std::wstring wideFromUtf8(std::string_view utf8) noexcept
{
    try {
        return pathFromUtf8(utf8).wstring();
    } catch (...) {
        return {};
    }
}

inline std::string utf8FromWide(std::wstring_view wide) noexcept
{
    try {
        return utf8FromPath(std::filesystem::path(wide));
    } catch (...) {
        return {};
    }
}
#endif

// std::fopen for a UTF-8 path (`mode` as fopen's, ASCII). Null when the file
// cannot be opened.
inline std::FILE* openFile(std::string_view utf8Path, const char* mode)
{
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(pathFromUtf8(utf8Path).c_str(), wideMode.c_str());
#else
    return std::fopen(std::string(utf8Path).c_str(), mode);
#endif
}

} // namespace text
