/*
 * Measures the band levels of a sample table for the bank tests. `spectrum` zero-pads the table
 * and runs an in-place radix-2 FFT on it. `analyse` and `analyseSixths` then average bin power
 * over third-octave or sixth-octave bands at the fixed kFftSize. `powerSpectrum` instead keeps the
 * power of bins 0..fftSize/2 at a caller-chosen size, so `PowerSpectrum::level` can average any
 * range. `Bands::level` and `highest` pick bands by their centre frequency.
 */
#include "tests/bank/ThirdOctaves.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace bank_test {
namespace {

constexpr int kFftSize = 32768; // zero-padded analysis length (2.7 Hz bins at 88.2 kHz)

// Iterative Cooley–Tukey transform done in place; the butterfly indexing assumes x.size() is a
// power of two.
void fft(std::vector<std::complex<double>>& x)
{
    const int n = static_cast<int>(x.size());
    // Bit-reversal permutation: j holds i bit-reversed, updated by clearing its set top bits and
    // setting the next. Swapping only when i < j moves each pair once.
    for (int i = 1, j = 0; i < n; ++i) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (int len = 2; len <= n; len <<= 1) {
        // Twiddle step for this stage; the negative angle makes this the forward transform.
        const std::complex<double> root = std::polar(1.0, -2.0 * std::numbers::pi / len);
        for (int start = 0; start < n; start += len) {
            std::complex<double> w = 1.0;
            for (int j = 0; j < len / 2; ++j) {
                const std::complex<double> a = x[start + j];
                const std::complex<double> b = x[start + j + len / 2] * w;
                x[start + j] = a + b;
                x[start + j + len / 2] = a - b;
                w *= root;
            }
        }
    }
}

std::vector<std::complex<double>> spectrum(const double* samples, int length, int fftSize = kFftSize)
{
    // Tables longer than the transform are refused rather than cut; shorter ones are padded with
    // zeros.
    if (length > fftSize)
        throw std::invalid_argument("table longer than the analysis");
    std::vector<std::complex<double>> x(fftSize, 0.0);
    for (int i = 0; i < length; ++i)
        x[i] = samples[i];
    fft(x);
    return x;
}

// Mean power of the bins from loHz up to (not including) hiHz, dB.
double bandPower(const std::vector<std::complex<double>>& x, double rate, double loHz, double hiHz)
{
    double sum = 0.0;
    int count = 0;
    // The first bin is the lowest one at or above loHz, e.g. 20 Hz at 88.2 kHz gives
    // ceil(20·32768/88200) = ceil(7.43) = bin 8. Bins are taken while their frequency stays below
    // hiHz.
    for (int k = static_cast<int>(std::ceil(loHz * kFftSize / rate)); k * rate / kFftSize < hiHz; ++k) {
        sum += std::norm(x[k]);
        ++count;
    }
    if (count == 0)
        throw std::invalid_argument("band narrower than a bin");
    // The tiny offset keeps the logarithm finite when every bin in the band is zero.
    return 10.0 * std::log10(sum / count + 1e-300);
}

bool inRange(int band, double loHz, double hiHz)
{
    const double c = bandCentre(band);
    // A 1 % margin keeps a band whose computed centre sits just outside a limit given as that
    // centre.
    return c >= loHz * 0.99 && c <= hiHz * 1.01;
}

} // namespace

PowerSpectrum powerSpectrum(const double* samples, int length, double rate, int fftSize)
{
    const std::vector<std::complex<double>> x = spectrum(samples, length, fftSize);
    PowerSpectrum result{std::vector<double>(fftSize / 2 + 1), rate / fftSize};
    for (std::size_t k = 0; k < result.power.size(); ++k)
        result.power[k] = std::norm(x[k]);
    return result;
}

double PowerSpectrum::level(double loHz, double hiHz) const
{
    double sum = 0.0;
    int count = 0;
    // Also stops at the last stored bin (fftSize/2), so ranges above Nyquist are clipped.
    for (auto k = static_cast<std::size_t>(std::ceil(loHz / binHz)); k < power.size() && k * binHz < hiHz; ++k) {
        sum += power[k];
        ++count;
    }
    if (count == 0)
        throw std::invalid_argument("band narrower than a bin");
    return 10.0 * std::log10(sum / count + 1e-300);
}

double bandCentre(int band)
{
    // Band 17 is 1000 Hz; band 0 is 1000·2^(−17/3) ≈ 19.7 Hz.
    return 1000.0 * std::pow(2.0, (band - 17) / 3.0);
}

double familyRate(int family)
{
    // Family 0 maps to 88.2 kHz and every other value to 96 kHz.
    return family == 0 ? 88200.0 : 96000.0;
}

double Bands::level(double loHz, double hiHz) const
{
    double sum = 0.0;
    int count = 0;
    for (int b = 0; b < kBandCount; ++b)
        if (inRange(b, loHz, hiHz)) {
            // dB values are turned back into power before averaging, so the result is a power
            // mean, not a mean of dB.
            sum += std::pow(10.0, db[b] / 10.0);
            ++count;
        }
    if (count == 0)
        throw std::invalid_argument("no band in range");
    return 10.0 * std::log10(sum / count);
}

double Bands::highest(double loHz, double hiHz) const
{
    // With no band in range the result stays −1e300 instead of throwing.
    double top = -1e300;
    for (int b = 0; b < kBandCount; ++b)
        if (inRange(b, loHz, hiHz))
            top = std::max(top, db[b]);
    return top;
}

Bands analyse(const double* samples, int length, double rate)
{
    const std::vector<std::complex<double>> x = spectrum(samples, length);
    Bands bands{};
    // Each band spans ±1/6 octave around its centre, so neighbouring bands meet at their edges.
    for (int b = 0; b < kBandCount; ++b)
        bands.db[b] = bandPower(x, rate, bandCentre(b) * std::pow(2.0, -1.0 / 6.0),
                                bandCentre(b) * std::pow(2.0, 1.0 / 6.0));
    return bands;
}

FineBands analyseSixths(const double* samples, int length, double rate, double loHz, double hiHz)
{
    const std::vector<std::complex<double>> x = spectrum(samples, length);
    FineBands bands;
    // Limits snap to the nearest sixth-octave index, e.g. loHz = 900 gives 6·log2(0.9) ≈ −0.91,
    // which rounds to −1.
    const int first = static_cast<int>(std::lround(6.0 * std::log2(loHz / 1000.0)));
    const int last = static_cast<int>(std::lround(6.0 * std::log2(hiHz / 1000.0)));
    for (int n = first; n <= last; ++n) {
        const double centre = 1000.0 * std::pow(2.0, n / 6.0);
        bands.centre.push_back(centre);
        bands.db.push_back(bandPower(x, rate, centre * std::pow(2.0, -1.0 / 12.0), centre * std::pow(2.0, 1.0 / 12.0)));
    }
    return bands;
}

FineBands analyseSixths(const std::vector<double>& samples, double rate, double loHz, double hiHz)
{
    return analyseSixths(samples.data(), static_cast<int>(samples.size()), rate, loHz, hiHz);
}

Bands analyse(const std::vector<double>& samples, double rate)
{
    return analyse(samples.data(), static_cast<int>(samples.size()), rate);
}

} // namespace bank_test
