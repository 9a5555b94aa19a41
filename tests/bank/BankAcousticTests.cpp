// Acoustic character of the synthesised bank, on third-octave bands: the
// orderings that any set of miked guitar-cabinet responses shows.

#include "tests/bank/BankFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace bank_test;

namespace {

// Level of a frequency range relative to another range of the same table, dB.
double relative(const Bands& b, double loHz, double hiHz, double refLoHz, double refHiHz)
{
    return b.level(loHz, hiHz) - b.level(refLoHz, refHiHz);
}

// Highs against the low mids: where axis and radial position act.
double highs(const Bands& b)
{
    return relative(b, 4000.0, 10000.0, 250.0, 1000.0);
}

double upperMids(const Bands& b)
{
    return relative(b, 2500.0, 8000.0, 250.0, 1000.0);
}

// Top end against the 1–4 kHz region: where the microphones differ.
double brilliance(const Bands& b)
{
    return relative(b, 5000.0, 12500.0, 1000.0, 4000.0);
}

double extension(const Bands& b)
{
    return relative(b, 8000.0, 16000.0, 1000.0, 4000.0);
}

// Deep bass against the mids: cabinet size and proximity effect.
double deepBass(const Bands& b)
{
    return relative(b, 50.0, 100.0, 300.0, 3000.0);
}

double proximityBass(const Bands& b)
{
    return relative(b, 50.0, 100.0, 200.0, 500.0);
}

constexpr double kMargin = 1.0; // dB: an ordering must be at least this clear

// Calls f(cabinet, family, microphone, axis, k) for every table.
template <typename F>
void forEachTable(F f)
{
    for (int c = 1; c <= kIrBankCabinets; ++c)
        for (int fam = 0; fam < kIrBankFamilies; ++fam)
            for (int m = 1; m <= kIrBankMicrophones; ++m)
                for (int a = 1; a <= kIrBankAxes; ++a)
                    for (int k = 0; k < kIrBankPlacements; ++k)
                        f(c, fam, m, a, k);
}

} // namespace

TEST(BankAcoustics, OffAxisIsDarkerAboveFourKilohertz)
{
    forEachTable([](int c, int fam, int m, int a, int k) {
        if (a != 1)
            return;
        EXPECT_LT(highs(bands(c, fam, m, 2, k)), highs(bands(c, fam, m, 1, k)) - kMargin)
            << cabinetName(c) << ", " << microphoneName(m) << ", family " << fam << ", k " << k;
    });
}

TEST(BankAcoustics, ConeEdgeIsDarkerThanCapCentre)
{
    forEachTable([](int c, int fam, int m, int a, int k) {
        if (k != 0 && k != 3)
            return;
        EXPECT_LT(upperMids(bands(c, fam, m, a, k + 2)), upperMids(bands(c, fam, m, a, k)) - kMargin)
            << cabinetName(c) << ", " << microphoneName(m) << ", axis " << a << ", family " << fam << ", k " << k;
    });
}

TEST(BankAcoustics, ConeEdgeLosesTrebleAsRealConesDo)
{
    // Off the dust cap a guitar speaker loses much of its treble: on the
    // grille the cone edge sits at least 8 dB lower in 4–10 kHz (against its
    // low mids) than the centre; from a distance, where the whole cone is
    // heard, still 3 dB.
    constexpr double kMinimumLossDb[2] = {8.0, 3.0}; // on the grille, at a distance
    forEachTable([&kMinimumLossDb](int c, int fam, int m, int a, int k) {
        if (k != 0 && k != 3)
            return;
        const double loss = highs(bands(c, fam, m, a, k)) - highs(bands(c, fam, m, a, k + 2));
        EXPECT_GE(loss, kMinimumLossDb[k / 3])
            << cabinetName(c) << ", " << microphoneName(m) << ", axis " << a << ", family " << fam << ", k " << k;
    });
}

TEST(BankAcoustics, RibbonIsDarkestAndCondenserMostExtended)
{
    forEachTable([](int c, int fam, int m, int a, int k) {
        if (m != kRibbon)
            return;
        const Bands& d57 = bands(c, fam, kDynamic57, a, k);
        const Bands& d441 = bands(c, fam, kDynamic441, a, k);
        const Bands& ribbon = bands(c, fam, kRibbon, a, k);
        const Bands& condenser = bands(c, fam, kCondenser, a, k);
        const char* where = cabinetName(c);
        EXPECT_LT(brilliance(ribbon), std::min(brilliance(d57), brilliance(d441)) - kMargin)
            << where << ", axis " << a << ", family " << fam << ", k " << k;
        EXPECT_GT(extension(condenser), std::max(extension(d57), extension(d441)) + kMargin)
            << where << ", axis " << a << ", family " << fam << ", k " << k;
    });
}

TEST(BankAcoustics, DynamicFiftySevenHasTheStrongerPresenceRise)
{
    // The 57-type rises by about 5 dB at 3–6 kHz; the 441-type is flatter.
    forEachTable([](int c, int fam, int m, int a, int k) {
        if (m != kDynamic57 || a != 1)
            return;
        const auto presence = [](const Bands& b) { return relative(b, 3000.0, 6300.0, 500.0, 2000.0); };
        EXPECT_GT(presence(bands(c, fam, kDynamic57, a, k)), presence(bands(c, fam, kDynamic441, a, k)) + 1.5)
            << cabinetName(c) << ", family " << fam << ", k " << k;
    });
}

TEST(BankAcoustics, ClosedBacksCarryTheirBoxBump)
{
    // A sealed box puts a resonance bump at 100–160 Hz; an open back loses
    // that range to its rear wave. Measured as the 100–160 Hz level against
    // the 300 Hz – 3 kHz level, each closed back stands above the open back of
    // the same cone size at every microphone and placement, typically by
    // 5 dB or more, and typically sits 3 dB or more above its own mids (a
    // Qtc of 1.8–1.9 alone gives a 5–6 dB bump; the bank's medians are
    // 7.7 and 3.4 dB above the mids, 5.3 and 7.6 dB above the open backs).
    struct Pair {
        int closed, open;
    };
    constexpr Pair kPairs[] = {{kTwelveTwoCabinet, kOpenTwelveCabinet}, {kClosedTenInchCabinet, kOpenTenInchCabinet}};
    for (const Pair& pair : kPairs) {
        std::vector<double> bumps;
        std::vector<double> margins;
        forEachTable([&](int c, int fam, int m, int a, int k) {
            if (c != pair.closed)
                return;
            const double bump = relative(bands(pair.closed, fam, m, a, k), 100.0, 160.0, 300.0, 3000.0);
            const double open = relative(bands(pair.open, fam, m, a, k), 100.0, 160.0, 300.0, 3000.0);
            bumps.push_back(bump);
            margins.push_back(bump - open);
            EXPECT_GE(bump, open) << cabinetName(pair.closed) << " vs " << cabinetName(pair.open) << ", "
                                  << microphoneName(m) << ", axis " << a << ", family " << fam << ", k " << k;
        });
        std::nth_element(bumps.begin(), bumps.begin() + bumps.size() / 2, bumps.end());
        std::nth_element(margins.begin(), margins.begin() + margins.size() / 2, margins.end());
        EXPECT_GE(bumps[bumps.size() / 2], 3.0) << cabinetName(pair.closed);
        EXPECT_GE(margins[margins.size() / 2], 5.0) << cabinetName(pair.closed) << " vs " << cabinetName(pair.open);
    }
}

TEST(BankAcoustics, EightInchCabinetIsThinnerBelow120HzThanTheTwoByTwelve)
{
    forEachTable([](int c, int fam, int m, int a, int k) {
        if (c != kTwelveTwoCabinet)
            return;
        EXPECT_LT(deepBass(bands(kEightInchCabinet, fam, m, a, k)), deepBass(bands(c, fam, m, a, k)) - kMargin)
            << microphoneName(m) << ", axis " << a << ", family " << fam << ", k " << k;
    });
}

TEST(BankAcoustics, GuitarSpeakersEndBelowTenKilohertz)
{
    // Above 10 kHz a guitar cone radiates little: no table keeps a band there
    // within 12 dB of its 1–4 kHz level (a condenser on the dust cap of a
    // small cone comes closest), and a typical table lies 20 dB or more below.
    std::vector<double> tops;
    forEachTable([&tops](int c, int fam, int m, int a, int k) {
        const Bands& b = bands(c, fam, m, a, k);
        const double top = b.highest(10000.0, 16000.0) - b.level(1000.0, 4000.0);
        tops.push_back(top);
        EXPECT_LE(top, -12.0) << cabinetName(c) << ", " << microphoneName(m) << ", axis " << a << ", family "
                              << fam << ", k " << k;
    });
    std::nth_element(tops.begin(), tops.begin() + tops.size() / 2, tops.end());
    EXPECT_LE(tops[tops.size() / 2], -20.0);
}

TEST(BankAcoustics, TopEndReachesWellPastSixKilohertz)
{
    // Close-miked guitar speakers keep useful output to 7–8 kHz: the pick
    // attack and the cabinet's air. Third-octave levels against 1–4 kHz.
    struct Case {
        const char* what;
        bool capOnly;    // only the dust-cap placements (k 0 and 3)
        double bandHz;   // third-octave band centre
        double floorDb;  // lowest level allowed, dB re 1–4 kHz
    };
    constexpr Case kCases[] = {
        {"on axis at the dust cap", true, 6300.0, -20.0},
        {"on axis anywhere", false, 6300.0, -26.0},
        {"on axis anywhere", false, 8000.0, -32.0},
    };
    for (const Case& t : kCases)
        forEachTable([&t](int c, int fam, int m, int a, int k) {
            if (a != 1 || (t.capOnly && k % 3 != 0))
                return;
            const Bands& b = bands(c, fam, m, a, k);
            EXPECT_GE(b.level(t.bandHz, t.bandHz) - b.level(1000.0, 4000.0), t.floorDb)
                << t.what << ", " << t.bandHz << " Hz: " << cabinetName(c) << ", " << microphoneName(m)
                << ", family " << fam << ", k " << k;
        });
}

TEST(BankAcoustics, BreakUpRegionHasNoDeepNotches)
{
    // Cone break-up gives moderate peaks and dips, not deep notches: between
    // 4 and 10 kHz no sixth-octave band lies more than 6 dB below the straight
    // line through the bands a third of an octave either side of it.
    forEachTable([](int c, int fam, int m, int a, int k) {
        if (fam != 0)
            return;
        const FineBands b = analyseSixths(table(c, fam, m, a, k), kIrBankTableLength, familyRate(fam), 3000.0, 13000.0);
        for (std::size_t i = 2; i + 2 < b.db.size(); ++i) {
            if (b.centre[i] < 3900.0 || b.centre[i] > 10200.0)
                continue;
            const double line = 0.5 * (b.db[i - 2] + b.db[i + 2]);
            EXPECT_GE(b.db[i], line - 6.0) << cabinetName(c) << ", " << microphoneName(m) << ", axis " << a
                                           << ", k " << k << ", band " << b.centre[i] << " Hz";
        }
    });
}

TEST(BankAcoustics, DistanceReducesProximityBass)
{
    // Every microphone of the bank is directional (cardioid, supercardioid, figure-8).
    forEachTable([](int c, int fam, int m, int a, int k) {
        if (k >= 3)
            return;
        EXPECT_LT(proximityBass(bands(c, fam, m, a, k + 3)), proximityBass(bands(c, fam, m, a, k)) - kMargin)
            << cabinetName(c) << ", " << microphoneName(m) << ", axis " << a << ", family " << fam << ", k " << k;
    });
}

TEST(BankAcoustics, BothFamiliesHoldTheSameResponses)
{
    // Peak normalisation and the different sampling leave a level offset; the shapes must agree.
    forEachTable([](int c, int fam, int m, int a, int k) {
        if (fam != 0)
            return;
        const Bands& b0 = bands(c, 0, m, a, k);
        const Bands& b1 = bands(c, 1, m, a, k);
        const double offset = b1.level(1000.0, 4000.0) - b0.level(1000.0, 4000.0);
        for (int band = 0; band < kBandCount; ++band) {
            if (bandCentre(band) < 79.0)
                continue;
            EXPECT_NEAR(b1.db[band] - offset, b0.db[band], 1.0)
                << cabinetName(c) << ", " << microphoneName(m) << ", axis " << a << ", k " << k << ", band "
                << bandCentre(band) << " Hz";
        }
    });
}

TEST(BankAcoustics, CabinetsAndMicrophonesSoundDistinct)
{
    // Two codes differing in cabinet or microphone, at the same axis and
    // placement, differ in spectral shape by at least 1 dB RMS over the bands.
    const auto distance = [](const Bands& x, const Bands& y) {
        double mean = 0.0;
        int count = 0;
        for (int band = 0; band < kBandCount; ++band)
            if (bandCentre(band) >= 39.0) {
                mean += x.db[band] - y.db[band];
                ++count;
            }
        mean /= count;
        double sum = 0.0;
        for (int band = 0; band < kBandCount; ++band)
            if (bandCentre(band) >= 39.0) {
                const double d = x.db[band] - y.db[band] - mean;
                sum += d * d;
            }
        return std::sqrt(sum / count);
    };
    for (int fam = 0; fam < kIrBankFamilies; ++fam)
        for (int a = 1; a <= kIrBankAxes; ++a)
            for (int k = 0; k < kIrBankPlacements; ++k)
                for (int c1 = 1; c1 <= kIrBankCabinets; ++c1)
                    for (int m1 = 1; m1 <= kIrBankMicrophones; ++m1)
                        for (int c2 = c1; c2 <= kIrBankCabinets; ++c2)
                            for (int m2 = 1; m2 <= kIrBankMicrophones; ++m2) {
                                if (c2 == c1 && m2 <= m1)
                                    continue;
                                EXPECT_GE(distance(bands(c1, fam, m1, a, k), bands(c2, fam, m2, a, k)), 1.0)
                                    << cabinetName(c1) << "/" << microphoneName(m1) << " vs " << cabinetName(c2)
                                    << "/" << microphoneName(m2) << ", axis " << a << ", family " << fam << ", k "
                                    << k;
                            }
}

TEST(BankAcoustics, NoTwoCabinetsAlike)
{
    // Level-normalised RMS difference of the third-octave bands from 100 Hz to
    // 5 kHz between two cabinets under the same microphone and placement.
    // About 1 dB is where a broad change of timbre becomes just audible;
    // measured guitar cabinets differ by several times that, mostly through
    // their box or rear-wave low end and the break-up peaks and dips of their
    // cones. Every pair must stay 3 dB apart even at the setting where they
    // come closest, 3.75 dB on average over all settings, and all pairs
    // 4.75 dB on average (the bank reaches 3.3, 3.8 and 4.9 dB; a bank whose
    // speakers share one voice and differ only in the bass stays near 2 dB).
    const auto difference = [](const Bands& x, const Bands& y) {
        double mean = 0.0;
        int count = 0;
        for (int band = 0; band < kBandCount; ++band)
            if (bandCentre(band) >= 99.0 && bandCentre(band) <= 5100.0) {
                mean += x.db[band] - y.db[band];
                ++count;
            }
        mean /= count;
        double sum = 0.0;
        for (int band = 0; band < kBandCount; ++band)
            if (bandCentre(band) >= 99.0 && bandCentre(band) <= 5100.0) {
                const double d = x.db[band] - y.db[band] - mean;
                sum += d * d;
            }
        return std::sqrt(sum / count);
    };
    double allPairs = 0.0;
    int pairs = 0;
    for (int c1 = 1; c1 <= kIrBankCabinets; ++c1)
        for (int c2 = c1 + 1; c2 <= kIrBankCabinets; ++c2) {
            double total = 0.0;
            int settings = 0;
            forEachTable([&](int c, int fam, int m, int a, int k) {
                if (c != c1)
                    return;
                const double d = difference(bands(c1, fam, m, a, k), bands(c2, fam, m, a, k));
                total += d;
                ++settings;
                EXPECT_GE(d, 3.0) << cabinetName(c1) << " vs " << cabinetName(c2) << ", " << microphoneName(m)
                                  << ", axis " << a << ", family " << fam << ", k " << k;
            });
            EXPECT_GE(total / settings, 3.75) << cabinetName(c1) << " vs " << cabinetName(c2);
            allPairs += total / settings;
            ++pairs;
        }
    EXPECT_GE(allPairs / pairs, 4.75);
}
