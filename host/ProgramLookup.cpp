/*
 * Resolves a user's program choice against the names given at construction. A string of digits is
 * read as a program number and mapped through kFirstNumber and indexOf; any other text is matched
 * first exactly, then without regard to case. On failure find returns -1 and fills error, naming
 * the valid range or up to kSuggestions nearest names ranked by edit distance over lowercased
 * text.
 */
#include "host/ProgramLookup.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace host {

namespace {

std::string lowerCase(std::string text)
{
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Levenshtein distance: insertions, deletions and substitutions of one byte.
std::size_t editDistance(const std::string& a, const std::string& b)
{
    // Single-row table: row[j] holds the distance from a's first i bytes to b's first j, and
    // diagonal keeps the previous row's row[j-1] before it is overwritten. Example: "kit" to "sit"
    // gives 1.
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string quotedList(const std::vector<std::string>& names)
{
    std::string text;
    // Example: {"A","B","C"} gives "A", "B" or "C"; two names give "A" or "B".
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "\"" : i + 1 == names.size() ? " or \"" : ", \"") + names[i] + "\"";
    return text;
}

} // namespace

ProgramLookup::ProgramLookup(std::vector<std::string> programNames) : names(std::move(programNames)) {}

int ProgramLookup::find(const std::string& text, std::string& error) const
{
    const int count = static_cast<int>(names.size());
    const bool isNumber =
        !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    if (isNumber) {
        // Leading zeros are allowed; more digits than any count are out of range.
        const std::size_t first = std::min(text.find_first_not_of('0'), text.size());
        // More than nine significant digits become -1, which fails the range check before stoi
        // could overflow; all zeros give 0. Example: "007" gives first = 2 and number 7.
        const int number = text.size() - first > 9 ? -1 : text.size() == first ? 0 : std::stoi(text.substr(first));
        if (number >= kFirstNumber && indexOf(number) < count)
            return indexOf(number);
        error = count == 0 ? "the plug-in has no programs"
                           : "there is no program " + text + ": programs are numbered " +
                                 std::to_string(kFirstNumber) + " to " + std::to_string(numberOf(count - 1));
        return -1;
    }

    // An exact match wins over a case-insensitive one; the lowest index wins among equals.
    const auto exact = std::find(names.begin(), names.end(), text);
    if (exact != names.end())
        return static_cast<int>(exact - names.begin());
    const std::string wanted = lowerCase(text);
    for (int i = 0; i < count; ++i)
        if (lowerCase(names[static_cast<std::size_t>(i)]) == wanted)
            return i;

    error = "no program is named \"" + text + "\"";
    const std::vector<std::string> near = closest(text, kSuggestions);
    if (!near.empty())
        error += "; the closest names are " + quotedList(near);
    return -1;
}

std::vector<std::string> ProgramLookup::closest(const std::string& text, std::size_t count) const
{
    const std::string wanted = lowerCase(text);
    std::vector<std::pair<std::size_t, std::size_t>> ranked; // (distance, index)
    for (std::size_t i = 0; i < names.size(); ++i)
        ranked.emplace_back(editDistance(wanted, lowerCase(names[i])), i);
    // The sort is stable, so names at equal distance keep their bank order.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> result;
    for (std::size_t i = 0; i < ranked.size() && result.size() < count; ++i) {
        // A bank may hold one name several times; offer it once.
        const std::string& name = names[ranked[i].second];
        if (std::find(result.begin(), result.end(), name) == result.end())
            result.push_back(name);
    }
    return result;
}

} // namespace host
