// measureAlias() on synthetic signals: a sine with components of known
// frequency and level, so that what counts as aliasing and how loud it is
// are known exactly.

#include "bench/selvarine/AliasMeasure.h"
#include "bench/selvarine/AliasSurvey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr double kAmplitude = 0.5;        // -6 dBFS, as the bench drives the plug-in
constexpr std::size_t kLength = 100000;   // longer than the segment: a lead-in precedes it

struct Tone {
    double hz;   // frequency
    double dbc;  // level relative to the fundamental
};

// kAmplitude * sin at f0 plus each tone; phases differ so nothing lines up.
std::vector<double> render(double f0, const std::vector<Tone>& tones)
{
    std::vector<double> signal(kLength);
    for (std::size_t n = 0; n < kLength; ++n) {
        const double t = double(n) / kRate;
        double value = kAmplitude * std::sin(2.0 * std::numbers::pi * f0 * t);
        double phase = 0.3;
        for (const Tone& tone : tones) {
            value += kAmplitude * std::pow(10.0, tone.dbc / 20.0) * std::sin(2.0 * std::numbers::pi * tone.hz * t + phase);
            phase += 0.7;
        }
        signal[n] = value;
    }
    return signal;
}

struct AliasCase {
    std::string name;
    double f0;                 // test frequency
    std::vector<Tone> left;    // extra components of the left (or only) channel
    bool stereo;               // a right channel with the bare sine
    double expectedDbc;        // the strongest component off the grid; below kClean: none
    double expectedHz;         // its frequency (ignored when there is none)
};

constexpr double kClean = -100.0; // a result below this means "no aliasing found"

const std::vector<AliasCase>& cases()
{
    static const std::vector<AliasCase> table{
        {"pure sine", 997.0, {}, false, kClean, 0.0},
        {"pure sine at the highest test frequency", 4999.0, {}, false, kClean, 0.0},
        {"harmonics only", 997.0,
         {{2 * 997.0, -20.0}, {3 * 997.0, -15.0}, {5 * 997.0, -30.0}, {9 * 997.0, -40.0}, {21 * 997.0, -50.0}},
         false, kClean, 0.0},
        {"non-harmonic component at -40 dBc", 997.0, {{1531.3, -40.0}}, false, -40.0, 1531.3},
        {"the strongest of two non-harmonic components", 2999.0, {{7100.2, -55.0}, {12345.6, -38.0}}, false, -38.0,
         12345.6},
        // The 9th harmonic of 4999 Hz (44991 Hz) folds to 891 Hz.
        {"folded harmonic among harmonics", 4999.0, {{2 * 4999.0, -10.0}, {9 * 4999.0 - kRate, -60.0}},
         false, -60.0, 9 * 4999.0 - kRate},
        // Sidebands within the guard of a harmonic (a slow modulation) are not aliasing.
        {"sideband 5 Hz beside a harmonic", 997.0, {{2 * 997.0, -20.0}, {2 * 997.0 + 5.0, -45.0}}, false, kClean, 0.0},
        // The channels' powers are averaged: a component on one of two
        // channels reads 3 dB lower.
        {"component on one channel of two", 997.0, {{1531.3, -40.0}}, true, -40.0 - 10.0 * std::log10(2.0), 1531.3},
    };
    return table;
}

TEST(AliasMeasure, FindsTheStrongestComponentOffTheHarmonicGrid)
{
    for (const AliasCase& c : cases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<double>> channels{render(c.f0, c.left)};
        if (c.stereo)
            channels.push_back(render(c.f0, {}));
        bench::AliasFigures figures;
        ASSERT_TRUE(bench::measureAlias(channels, c.f0, kRate, figures));
        EXPECT_NEAR(figures.fundamentalDb, -20.0 * std::log10(2.0), 0.05);
        if (c.expectedDbc <= kClean) {
            EXPECT_LT(figures.aliasDbc, kClean) << "strongest at " << figures.aliasHz << " Hz";
        } else {
            EXPECT_NEAR(figures.aliasDbc, c.expectedDbc, 0.5);
            EXPECT_NEAR(figures.aliasHz, c.expectedHz, 2.0);
        }
    }
}

TEST(AliasMeasure, RefusesWhatCannotBeMeasured)
{
    const std::vector<double> sine = render(997.0, {});
    const std::vector<double> shortSine(sine.begin(), sine.begin() + bench::kAliasSegment - 1);
    struct Refusal {
        std::string name;
        std::vector<std::vector<double>> channels;
        double f0;
    };
    const std::vector<Refusal> refusals{
        {"no channel", {}, 997.0},
        {"a channel shorter than the segment", {sine, shortSine}, 997.0},
        {"test frequency at Nyquist", {sine}, kRate / 2.0},
        {"test frequency zero", {sine}, 0.0},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        bench::AliasFigures figures;
        figures.aliasDbc = 1.0;
        EXPECT_FALSE(bench::measureAlias(r.channels, r.f0, kRate, figures));
        EXPECT_EQ(figures.aliasDbc, 1.0);
    }
}

// Where the folds of a test frequency land beside its harmonic grid: the
// test frequencies must stay clear of the guard at the rates measured.
TEST(AliasMeasure, FoldClearance)
{
    struct Clearance {
        int f0, rate, hz;
    };
    const std::vector<Clearance> table{
        {997, 44100, 69},   // 4 x 44100 = 176400 = 177 x 997 - 69
        {4999, 44100, 197}, // 11 x 44100 = 485100 = 97 x 4999 + 197
        {2999, 48000, 16},  // 48000 = 16 x 2999 + 16: a poor choice at 48 kHz
        {1000, 44100, 0},   // a sub-multiple of the rate folds onto its grid
    };
    for (const Clearance& c : table)
        EXPECT_EQ(bench::foldClearance(c.f0, c.rate), c.hz) << c.f0 << " Hz at " << c.rate << " Hz";
    EXPECT_LT(bench::aliasGuardHz(44100.0), 69.0);

    // The bench's test frequencies stay clear of the mask at 44.1 kHz, for
    // the host rate and for the amplifier's doubled rate with "High Res.".
    for (double f0 : bench::kAliasFrequencies)
        for (int rate : {44100, 88200})
            EXPECT_GT(bench::foldClearance(int(f0), rate), 2.0 * bench::aliasGuardHz(44100.0)) << f0 << " Hz at " << rate;
}

} // namespace
