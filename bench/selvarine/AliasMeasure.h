#pragma once

// How much of a sine's distortion folds back off its harmonic grid: the
// measure of aliasing used for the amplifier programs.
//
// Method. The analysed segment is the last kAliasSegment samples of each
// channel (the caller renders a settling lead-in before it, so filters, gate
// and level detectors have reached their steady state). Each channel is
// weighted with the 4-term Blackman-Harris window (sidelobes at -92 dB, main
// lobe +-4 bins) and transformed; the power spectra of the channels are
// summed. A component's level is the power in its main lobe (+-4 bins around
// its peak bin), which does not depend on where the tone falls between bins.
//
// The fundamental is the main lobe at f0. The harmonics k*f0 below Nyquist
// and DC are masked with a guard of kAliasGuardBins bins on each side (far
// beyond the window's main lobe, so that their sidelobes stay under the
// result); everything else is a candidate. A nonlinearity run at rate R
// produces harmonics above R/2 that fold to |k*f0 - m*R|, which lies
// (m*R mod f0) away from the harmonic grid: a test frequency is chosen so
// that this distance is far larger than the guard for every fold that
// matters (foldClearance(): for 997, 2999 and 4999 Hz at 44.1 and 88.2 kHz
// it is at least 69 Hz for the first eleven folds, against a guard of 16 Hz
// at 44.1 kHz; at 48 kHz, 2999 Hz folds 16 Hz beside its grid). The
// result is the strongest candidate's main-lobe power relative to the
// fundamental's, in dBc. Components within the guard of a harmonic (slow
// modulation sidebands, e.g. of a tremolo) are not counted.

#include <vector>

namespace bench {

inline constexpr int kAliasSegment = 65536;  // analysed samples per channel (0.67 Hz bins at 44.1 kHz)
inline constexpr int kAliasGuardBins = 24;   // masked bins on each side of DC and of each harmonic
inline constexpr int kAliasFolds = 11;       // folds (multiples of the rate) that foldClearance() checks

struct AliasFigures {
    double fundamentalDb = 0.0; // level of the fundamental, dB re a full-scale sine on one channel
    double aliasDbc = 0.0;      // strongest component off the harmonic grid, dB re the fundamental
    double aliasHz = 0.0;       // its frequency (centre of its peak bin)
};

// Measures `channels` (one or two, each at least kAliasSegment samples long,
// the segment being their last kAliasSegment samples) for a sine of `f0` Hz
// at `rate` Hz. Returns false, leaving `figures` alone, when there is no
// channel, a channel is too short, or f0 is not between 0 and Nyquist.
bool measureAlias(const std::vector<std::vector<double>>& channels, double f0, double rate, AliasFigures& figures);

// The smallest distance, Hz, between a fold of f0's harmonics about the
// multiples m*rate (m = 1..kAliasFolds) and the harmonic grid of f0: the
// distance of m*rate from the nearest multiple of f0. Integer frequencies.
int foldClearance(int f0, int rate);

// Half the width, Hz, that the guard masks around each harmonic at `rate`.
double aliasGuardHz(double rate);

} // namespace bench
