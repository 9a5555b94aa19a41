#pragma once
// How people name a program on a command line: by its number as hosts'
// program lists show it (1 to the program count), or by its name in any
// case. Plug-ins count programs from 0 (effSetProgram); the conversion
// happens here and in the listings, nowhere else.

#include <cstddef>
#include <string>
#include <vector>

namespace host {

class ProgramLookup {
public:
    // The number people see for the plug-in's program `index`, and back.
    static int numberOf(int index) { return index + kFirstNumber; }
    static int indexOf(int number) { return number - kFirstNumber; }

    // `names` are the plug-in's program names in index order.
    explicit ProgramLookup(std::vector<std::string> names);

    // The index of the program `text` names: all digits is a number
    // 1..count, anything else a name compared without regard to case (an
    // exact spelling wins over one that differs in case only). Answers -1
    // and fills `error` with the numbers' range or the closest names.
    int find(const std::string& text, std::string& error) const;

    // Up to `count` program names closest to `text` (edit distance,
    // ignoring case), nearest first, each name once; ties keep the programs'
    // order.
    std::vector<std::string> closest(const std::string& text, std::size_t count) const;

    static constexpr int kFirstNumber = 1;        // the first program's number
    static constexpr std::size_t kSuggestions = 3; // names offered for an unknown one

private:
    std::vector<std::string> names; // program names, by index
};

} // namespace host
