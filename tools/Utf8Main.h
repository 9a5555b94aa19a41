#pragma once
// The entry point of a command-line program whose arguments are UTF-8 on
// every platform, so that paths in any language reach it whole. The program
// defines utf8Main() and includes this header once, in its main file.
//
// On Windows the C runtime's ANSI arguments would have lost every character
// outside the system's code page: the program is entered through wmain
// (linked with -municode, see tools/CMakeLists.txt) and its wide arguments
// are converted here. Elsewhere the arguments pass through unchanged.

#include "text/Utf8Path.h"

#include <string>
#include <vector>

int utf8Main(int argc, char** argv);

#ifdef _WIN32
extern "C" int wmain(int argc, wchar_t** wideArgv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(text::utf8FromWide(wideArgv[i]));
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return utf8Main(argc, argv.data());
}
#else
int main(int argc, char** argv)
{
    return utf8Main(argc, argv);
}
#endif
