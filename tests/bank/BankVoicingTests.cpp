// Voicing of the bank against measured close-miked guitar rigs: the low end
// against the mids, and the on-axis dust-cap responses on the grille against
// the measured set's 10–90 % band, figure by figure.

#include "tests/bank/BankFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace bank_test;

namespace {

// The figures of one response, each relative to its own 1–4 kHz level, from a
// 65,536-point transform power-averaged over each band.
enum Figure { Oct63, Oct125, Oct250, Oct500, PeakHz, PeakDb, Top5to8, Top8to12, Top12to16, MinusTwentyHz, kFigures };

constexpr const char* kFigureNames[kFigures] = {"63 Hz octave",    "125 Hz octave",    "250 Hz octave",
                                                "500 Hz octave",   "presence peak at", "presence peak",
                                                "5-8 kHz",         "8-12 kHz",         "12-16 kHz",
                                                "-20 dB point"};

// The measured set's 10 % and 90 % lines (dB, or Hz for the frequencies).
constexpr std::array<double, kFigures> kMeasured10 = {-15.0, -1.8, -7.2, -8.3, 2080.0, 1.8, -13.8, -34.6, -48.0, 6500.0};
constexpr std::array<double, kFigures> kMeasured90 = {-7.8, 3.3, -2.2, -3.3, 3550.0, 3.1, -8.4, -25.3, -35.7, 7900.0};

constexpr int kReferenceFft = 65536;
// The presence peak is looked for in 2–6 kHz, where the upper-mid rise of
// cone and microphone lies, over third-octave windows a 24th of an octave apart.
constexpr double kPresenceLowHz = 2000.0;
constexpr double kPresenceHighHz = 6000.0;
constexpr double kWindowStep = 1.0 / 24.0; // octaves

double thirdOctaveAt(const PowerSpectrum& s, double centreHz)
{
    return s.level(centreHz * std::pow(2.0, -1.0 / 6.0), centreHz * std::pow(2.0, 1.0 / 6.0));
}

std::array<double, kFigures> figures(const double* samples, double rate)
{
    const PowerSpectrum s = powerSpectrum(samples, kIrBankTableLength, rate, kReferenceFft);
    const double mids = s.level(1000.0, 4000.0);
    std::array<double, kFigures> f{};
    constexpr double kOctaves[] = {63.0, 125.0, 250.0, 500.0};
    for (int i = 0; i < 4; ++i)
        f[i] = s.level(kOctaves[i] / std::numbers::sqrt2, kOctaves[i] * std::numbers::sqrt2) - mids;
    f[PeakDb] = -1e300;
    for (double hz = kPresenceLowHz; hz <= kPresenceHighHz; hz *= std::pow(2.0, kWindowStep)) {
        const double db = thirdOctaveAt(s, hz) - mids;
        if (db > f[PeakDb]) {
            f[PeakDb] = db;
            f[PeakHz] = hz;
        }
    }
    f[Top5to8] = s.level(5000.0, 8000.0) - mids;
    f[Top8to12] = s.level(8000.0, 12000.0) - mids;
    f[Top12to16] = s.level(12000.0, 16000.0) - mids;
    // The first window above 4 kHz that has fallen 20 dB below the mids.
    f[MinusTwentyHz] = 20000.0;
    for (double hz = 4000.0; hz < 20000.0; hz *= std::pow(2.0, kWindowStep))
        if (thirdOctaveAt(s, hz) - mids < -20.0) {
            f[MinusTwentyHz] = hz;
            break;
        }
    return f;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The reference placement: on axis, on the grille at the dust cap.
constexpr int kOnAxis = 1;
constexpr int kDustCapOnGrille = 0;

} // namespace

TEST(BankVoicing, LowEndStaysWithinReachOfTheMidsAtEveryPlacement)
{
    // Measured guitar cabinets with their microphones put 60–120 Hz between
    // about −14 and +3 dB of their 1–4 kHz level; proximity bass at the
    // closest placements and a dark cone edge may add to that, but no table
    // may boom more than 10 dB above its mids or lose its bass beyond 30 dB.
    for (int c = 1; c <= kIrBankCabinets; ++c)
        for (int fam = 0; fam < kIrBankFamilies; ++fam)
            for (int m = 1; m <= kIrBankMicrophones; ++m)
                for (int a = 1; a <= kIrBankAxes; ++a)
                    for (int k = 0; k < kIrBankPlacements; ++k) {
                        const Bands& b = bands(c, fam, m, a, k);
                        const double lows = b.level(60.0, 120.0) - b.level(1000.0, 4000.0);
                        EXPECT_LE(lows, 10.0) << cabinetName(c) << ", " << microphoneName(m) << ", axis " << a
                                              << ", family " << fam << ", k " << k;
                        EXPECT_GE(lows, -30.0) << cabinetName(c) << ", " << microphoneName(m) << ", axis " << a
                                               << ", family " << fam << ", k " << k;
                    }
}

TEST(BankVoicing, OnAxisMedianLiesInsideTheMeasuredBand)
{
    // Over the 20 cabinet × microphone settings, on axis at the dust cap on the
    // grille, the median of every figure lies between the measured 10 % and
    // 90 % lines, in both families.
    for (int fam = 0; fam < kIrBankFamilies; ++fam) {
        std::array<std::vector<double>, kFigures> all;
        for (int c = 1; c <= kIrBankCabinets; ++c)
            for (int m = 1; m <= kIrBankMicrophones; ++m) {
                const auto f = figures(table(c, fam, m, kOnAxis, kDustCapOnGrille), familyRate(fam));
                for (int i = 0; i < kFigures; ++i)
                    all[i].push_back(f[i]);
            }
        for (int i = 0; i < kFigures; ++i) {
            const double mid = median(all[i]);
            EXPECT_GE(mid, kMeasured10[i]) << kFigureNames[i] << ", family " << fam;
            EXPECT_LE(mid, kMeasured90[i]) << kFigureNames[i] << ", family " << fam;
        }
    }
}

TEST(BankVoicing, NoSettingIsFarBrighterOrPeakierThanMeasuredRigs)
{
    // A bare cabinet may reach a little higher than a rig with its amplifier's
    // tone stack, but no setting more than 3 dB above the measured 90 % line
    // at 8–12 and 12–16 kHz, and no presence peak above +3.5 dB.
    constexpr double kBrighterAllowedDb = 3.0;
    constexpr double kHighestPresenceDb = 3.5;
    for (int fam = 0; fam < kIrBankFamilies; ++fam)
        for (int c = 1; c <= kIrBankCabinets; ++c)
            for (int m = 1; m <= kIrBankMicrophones; ++m) {
                const auto f = figures(table(c, fam, m, kOnAxis, kDustCapOnGrille), familyRate(fam));
                const std::string where =
                    std::string(cabinetName(c)) + ", " + microphoneName(m) + ", family " + std::to_string(fam);
                for (const Figure top : {Top8to12, Top12to16})
                    EXPECT_LE(f[top], kMeasured90[top] + kBrighterAllowedDb) << kFigureNames[top] << ": " << where;
                EXPECT_LE(f[PeakDb], kHighestPresenceDb) << "at " << f[PeakHz] << " Hz: " << where;
            }
}
