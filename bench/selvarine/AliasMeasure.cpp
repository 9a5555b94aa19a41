#include "bench/selvarine/AliasMeasure.h"

#include "tools/bankgen/Fft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace bench {

namespace {

constexpr int kMainLobeBins = 4; // half-width of the Blackman-Harris main lobe, bins

// 4-term Blackman-Harris, periodic form (a0..a3 of the -92 dB design).
std::vector<double> blackmanHarris(int length)
{
    constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
    std::vector<double> window(static_cast<std::size_t>(length));
    for (int n = 0; n < length; ++n) {
        const double x = 2.0 * std::numbers::pi * n / length;
        window[std::size_t(n)] = a0 - a1 * std::cos(x) + a2 * std::cos(2.0 * x) - a3 * std::cos(3.0 * x);
    }
    return window;
}

// Power in the main lobe around `peak`, bins clipped to 0..last.
double lobePower(const std::vector<double>& power, int peak)
{
    const int last = int(power.size()) - 1;
    double sum = 0.0;
    for (int k = std::max(0, peak - kMainLobeBins); k <= std::min(last, peak + kMainLobeBins); ++k)
        sum += power[std::size_t(k)];
    return sum;
}

} // namespace

int foldClearance(int f0, int rate)
{
    int clearance = f0;
    for (long m = 1; m <= kAliasFolds; ++m) {
        const int rest = int((m * rate) % f0);
        clearance = std::min({clearance, rest, f0 - rest});
    }
    return clearance;
}

double aliasGuardHz(double rate)
{
    return kAliasGuardBins * rate / kAliasSegment;
}

bool measureAlias(const std::vector<std::vector<double>>& channels, double f0, double rate, AliasFigures& figures)
{
    if (channels.empty() || !(rate > 0.0) || !(f0 > 0.0) || f0 >= rate / 2.0)
        return false;
    for (const std::vector<double>& channel : channels)
        if (channel.size() < std::size_t(kAliasSegment))
            return false;

    // Power spectrum up to Nyquist, averaged over the channels.
    const std::vector<double> window = blackmanHarris(kAliasSegment);
    const int bins = kAliasSegment / 2 + 1;
    std::vector<double> power(std::size_t(bins), 0.0);
    const Fft fft(kAliasSegment);
    std::vector<std::complex<double>> spectrum(static_cast<std::size_t>(kAliasSegment));
    for (const std::vector<double>& channel : channels) {
        const double* segment = channel.data() + (channel.size() - std::size_t(kAliasSegment));
        for (std::size_t n = 0; n < spectrum.size(); ++n)
            spectrum[n] = segment[n] * window[n];
        fft.forward(spectrum);
        for (std::size_t k = 0; k < power.size(); ++k)
            power[k] += std::norm(spectrum[k]) / double(channels.size());
    }

    const double binHz = rate / kAliasSegment;
    const auto binOf = [&](double hz) { return int(std::lround(hz / binHz)); };

    // The fundamental: the strongest bin within its main lobe around f0.
    const int nominal = binOf(f0);
    int fundamental = nominal;
    for (int k = std::max(0, nominal - kMainLobeBins); k <= std::min(bins - 1, nominal + kMainLobeBins); ++k)
        if (power[std::size_t(k)] > power[std::size_t(fundamental)])
            fundamental = k;
    const double fundamentalPower = lobePower(power, fundamental);

    // DC and the harmonics below Nyquist are masked with their guards.
    std::vector<bool> masked(std::size_t(bins), false);
    const auto mask = [&](int centre) {
        for (int k = std::max(0, centre - kAliasGuardBins); k <= std::min(bins - 1, centre + kAliasGuardBins); ++k)
            masked[std::size_t(k)] = true;
    };
    mask(0);
    for (int harmonic = 1; harmonic * f0 < rate / 2.0; ++harmonic)
        mask(binOf(harmonic * f0));

    int strongest = -1;
    for (int k = 0; k < bins; ++k)
        if (!masked[std::size_t(k)] && (strongest < 0 || power[std::size_t(k)] > power[std::size_t(strongest)]))
            strongest = k;

    // By Parseval, a full-scale sine puts (1/2)^2 * N * sum(w^2) into the
    // main lobe of its positive frequency.
    double windowEnergy = 0.0;
    for (double w : window)
        windowEnergy += w * w;
    const double fullScale = 0.25 * double(kAliasSegment) * windowEnergy;
    constexpr double kFloor = 1e-300; // keeps the logarithms finite on silence

    figures.fundamentalDb = 10.0 * std::log10(std::max(fundamentalPower, kFloor) / fullScale);
    const double aliasPower = strongest < 0 ? 0.0 : lobePower(power, strongest);
    figures.aliasDbc = 10.0 * std::log10(std::max(aliasPower, kFloor) / std::max(fundamentalPower, kFloor));
    figures.aliasHz = strongest < 0 ? 0.0 : strongest * binHz;
    return true;
}

} // namespace bench
