// How the tools read a program on their command lines: numbers from 1 as
// hosts list programs, names in any case, and for anything unknown the range
// or the nearest names.

#include "host/ProgramLookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> kBank = {"Clean Reverb", "Crack and Crunch", "Stoner Age", "Stoned and Doomed",
                                        "Springverb"};

struct LookupCase {
    const char* text;
    int index;           // expected index, -1 for a refusal
    const char* message; // part of the error of a refusal
};

TEST(ProgramLookup, NumbersFromOneAndNamesInAnyCase)
{
    const host::ProgramLookup lookup(kBank);
    const LookupCase cases[] = {
        {"1", 0, ""},
        {"5", 4, ""},
        {"05", 4, ""},
        {"0", -1, "there is no program 0: programs are numbered 1 to 5"},
        {"00", -1, "programs are numbered 1 to 5"},
        {"6", -1, "there is no program 6: programs are numbered 1 to 5"},
        {"99999999999999999999", -1, "programs are numbered 1 to 5"},
        {"Stoner Age", 2, ""},
        {"stoner age", 2, ""},
        {"STONER AGE", 2, ""},
        {"Stoner Ag", -1, "no program is named \"Stoner Ag\"; the closest names are \"Stoner Age\", "},
        {"-1", -1, "no program is named \"-1\""},
        {" 1", -1, "no program is named \" 1\""},
    };
    for (const LookupCase& c : cases) {
        std::string error;
        EXPECT_EQ(lookup.find(c.text, error), c.index) << c.text;
        if (c.index >= 0)
            EXPECT_EQ(error, "") << c.text;
        else
            EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    }
}

TEST(ProgramLookup, NumbersAndIndicesConvertAtTheBoundary)
{
    EXPECT_EQ(host::ProgramLookup::numberOf(0), 1);
    EXPECT_EQ(host::ProgramLookup::numberOf(23), 24);
    EXPECT_EQ(host::ProgramLookup::indexOf(1), 0);
    EXPECT_EQ(host::ProgramLookup::indexOf(24), 23);
}

// A bank may hold two names that differ in case only: the exact spelling
// picks its own program, another spelling the first of them.
TEST(ProgramLookup, ExactSpellingWinsOverCase)
{
    const host::ProgramLookup lookup({"lead", "Lead", "LEAD"});
    std::string error;
    EXPECT_EQ(lookup.find("Lead", error), 1);
    EXPECT_EQ(lookup.find("LEAD", error), 2);
    EXPECT_EQ(lookup.find("lEaD", error), 0);
}

TEST(ProgramLookup, ClosestNamesNearestFirstEachOnce)
{
    const host::ProgramLookup lookup({"Init", "Stoner Age", "Init", "Stoned and Doomed", "Springverb", "Init"});
    EXPECT_EQ(lookup.closest("stonerage", 2), (std::vector<std::string>{"Stoner Age", "Init"}));
    EXPECT_EQ(lookup.closest("int", 3), (std::vector<std::string>{"Init", "Springverb", "Stoner Age"}));
    EXPECT_EQ(lookup.closest("springverb", 1), (std::vector<std::string>{"Springverb"}));

    std::string error;
    EXPECT_EQ(lookup.find("Springverv", error), -1);
    EXPECT_EQ(error, "no program is named \"Springverv\"; the closest names are \"Springverb\", \"Init\" or "
                     "\"Stoner Age\"");
}

TEST(ProgramLookup, APluginWithoutPrograms)
{
    const host::ProgramLookup lookup({});
    std::string error;
    EXPECT_EQ(lookup.find("1", error), -1);
    EXPECT_EQ(error, "the plug-in has no programs");
    EXPECT_EQ(lookup.find("Clean", error), -1);
    EXPECT_EQ(error, "no program is named \"Clean\"");
}

} // namespace
