#include "cabinet/UserResponseEngine.h"

#include "cabinet/ResponseResampler.h"
#include "cabinet/ScaledConvolution.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

UserResponseEngine::UserResponseEngine()
{
    for (auto& channel : channelResponse)
        channel.assign(kLargeLength, 0.0);
    // Room for the largest response in stereo, so that reading a file at the
    // host rate never allocates; files at other rates may need more.
    wav.samples.reserve(2 * kLargeLength);
    converted.reserve(2 * kLargeLength);
    reset();
}

void UserResponseEngine::setSampleRate(float rate)
{
    sampleRate = rate;
    const bool low = RateBand::upTo(rate, kLowRateLimit);
    maxLength = low ? kSmallLength : kLargeLength;
    lowRate = low;
}

void UserResponseEngine::reset()
{
    playing = false;
    for (auto& channel : channelResponse)
        std::fill(channel.begin(), channel.end(), 0.0);
    for (auto& convolver : smallConvolvers)
        convolver.clear();
    for (auto& convolver : largeConvolvers)
        convolver.clear();
}

void UserResponseEngine::clearHistory() noexcept
{
    playing = false;
    for (auto& convolver : smallConvolvers)
        convolver.clearHistory();
    for (auto& convolver : largeConvolvers)
        convolver.clearHistory();
}

void UserResponseEngine::loadUserResponse(const char* path)
{
    for (auto& channel : channelResponse)
        std::fill(channel.begin(), channel.end(), 0.0);
    problem.clear();

    int length = 0;
    if (path != nullptr && path[0] != '\0' && std::strcmp(path, kNoResponse) != 0) {
        try {
            length = prepare(path);
        } catch (...) {
            // Only allocation can throw (the message, a file at another rate
            // than the storage was reserved for): no response then.
            length = 0;
            for (auto& channel : channelResponse)
                std::fill(channel.begin(), channel.end(), 0.0);
            try {
                problem = "Not enough memory to load the response.";
            } catch (...) {
            }
        }
        if (length > 0)
            taper(length);
        // The samples have been copied; keep the storage for the next file.
        wav.samples.clear();
        wav.loaded = false;
    }

    // Without a response the audio thread passes the signal through from
    // now on; with one it starts using it once the convolvers hold it.
    if (length == 0)
        loaded = false;
    Convolver* pair = activePair();
    pair[0].loadResponse(channelResponse[0].data());
    if (stereo)
        pair[1].loadResponse(channelResponse[1].data());
    loaded = length > 0;
    const std::lock_guard<std::mutex> lock(reportLock);
    report.swap(problem);
}

std::string UserResponseEngine::lastProblem() const
{
    const std::lock_guard<std::mutex> lock(reportLock);
    return report;
}

int UserResponseEngine::prepare(const char* path)
{
    const double hostRate = sampleRate;
    // The file frames that cover maxLength frames at the host rate, with
    // room for the converter's filter beyond the cut.
    const FrameBudget budget(maxLength, hostRate, ResponseResampler::kMarginPeriods);
    const bool read = readWav(path, wav, budget);
    problem = wav.message;
    if (!read)
        return 0;

    if (double(wav.sampleRate) == hostRate) {
        // At the host rate the samples are used as they are, bit for bit.
        const int length = int(std::min<std::int64_t>(wav.storedFrames, maxLength));
        copyFrames(wav.samples.data(), wav.storedChannels, length);
        return length;
    }
    const std::int64_t whole = ResponseResampler::convertedLength(wav.frameCount, wav.sampleRate, hostRate);
    std::string conversionProblem;
    const std::int64_t frames = ResponseResampler::convert(wav.samples.data(), wav.storedFrames, wav.storedChannels,
                                                           wav.sampleRate, hostRate, whole, maxLength, converted,
                                                           conversionProblem);
    if (frames == 0) {
        problem = conversionProblem.empty() ? "The response is shorter than one sample at the host rate."
                                            : conversionProblem;
        return 0;
    }
    copyFrames(converted.data(), wav.storedChannels, int(frames));
    return int(frames);
}

void UserResponseEngine::copyFrames(const double* in, int channels, int length)
{
    double* left = channelResponse[0].data();
    double* right = channelResponse[1].data();
    const bool isStereo = stereo;
    if (channels == 1) {
        for (int i = 0; i < length; ++i) {
            left[i] = in[i];
            if (isStereo)
                right[i] = in[i];
        }
    } else {
        // Two channels held (a wider file keeps its first two).
        for (int i = 0; i < length; ++i) {
            if (isStereo) {
                left[i] = in[2 * i];
                right[i] = in[2 * i + 1];
            } else {
                left[i] = (in[2 * i] + in[2 * i + 1]) * 0.5;
            }
        }
    }
}

void UserResponseEngine::taper(int length)
{
    double* left = channelResponse[0].data();
    double* right = channelResponse[1].data();
    const bool isStereo = stereo;

    // The peak: the first sample of largest magnitude (over both channels in stereo).
    int peak = 0;
    double largest = 0.0;
    for (int i = 0; i < length; ++i) {
        const double magnitude = isStereo ? std::max(std::fabs(left[i]), std::fabs(right[i])) : std::fabs(left[i]);
        if (magnitude > largest) {
            largest = magnitude;
            peak = i;
        }
    }

    // Hamming window whose centre (w = 1) sits on the peak and whose end
    // (w = 0.08) sits on the last used sample; before the peak it mirrors
    // the fall. A peak on the last sample leaves no room to fall: w = 1.
    const int denominator = 2 * length - 2 * peak - 2;
    if (denominator == 0)
        return;
    for (int i = 0; i < length; ++i) {
        const int numerator = length - 2 * peak - 1 + i;
        const double w = kTaperBase - kTaperDepth * std::cos(2.0 * std::numbers::pi * (double(numerator) / double(denominator)));
        left[i] *= w;
        if (isStereo)
            right[i] *= w;
    }
}

bool UserResponseEngine::startPlaying() noexcept
{
    if (!loaded) {
        playing = false;
        return false;
    }
    if (!playing) {
        // While the engine passed the signal through (or was left out), the
        // loading thread may have published responses, but the histories
        // still hold the input of the last block played, which would sound
        // as a burst of old signal through the new response.
        Convolver* pair = activePair();
        pair[0].clearHistory();
        pair[1].clearHistory();
        playing = true;
    }
    return true;
}

void UserResponseEngine::process(double& sample)
{
    if (!startPlaying())
        return;
    ScaledConvolution::sample(activePair()[0], sample, kOutputGain);
}

void UserResponseEngine::processStereo(double& left, double& right)
{
    if (!startPlaying())
        return;
    ScaledConvolution::stereoSample(activePair(), left, right, kOutputGain);
}

void UserResponseEngine::processBlock(double* samples, int n) noexcept
{
    if (!startPlaying())
        return;
    ScaledConvolution::block(activePair()[0], samples, n, kOutputGain);
}

void UserResponseEngine::processStereoBlock(double* left, double* right, int n) noexcept
{
    if (!startPlaying())
        return;
    ScaledConvolution::stereoBlock(activePair(), left, right, n, kOutputGain);
}
