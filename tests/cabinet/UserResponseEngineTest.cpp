#include "cabinet/UserResponseEngine.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "cabinet/ResponseResampler.h"
#include "tests/support/WavFixture.h"

using namespace fixture;

namespace {

// The taper as a Hamming window written around its centre: 1 at the peak P,
// 0.08 at the last used sample L-1, mirrored before the peak.
double window(int i, int peak, int length)
{
    if (peak == length - 1)
        return 1.0;
    return 0.54 + 0.46 * std::cos(std::numbers::pi * double(i - peak) / double(length - 1 - peak));
}

std::unique_ptr<UserResponseEngine> engineAt(float rate, bool stereo)
{
    auto engine = std::make_unique<UserResponseEngine>();
    engine->setSampleRate(rate);
    engine->setStereo(stereo);
    return engine;
}

// A deterministic ramp of 16-bit values with one marked peak.
std::vector<std::int16_t> ramp(int count, int peak, std::int16_t peakValue = 30000)
{
    std::vector<std::int16_t> s(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        s[std::size_t(i)] = std::int16_t(((i * 37) % 2001) - 1000);
    s[std::size_t(peak)] = peakValue;
    return s;
}

void expectTail(const double* response, int from, const char* what)
{
    for (int i = from; i < UserResponseEngine::kLargeLength; ++i)
        ASSERT_EQ(response[i], 0.0) << what << " at " << i;
}

} // namespace

TEST(UserResponseEngine, MonoFileIsTaperedFromItsPeak)
{
    struct Case {
        const char* what;
        int count;
        int peak;
    };
    const Case cases[] = {
        {"peak inside", 100, 30},
        {"peak first", 100, 0},
        {"peak last", 100, 99},
        {"single sample", 1, 0},
    };
    for (const Case& c : cases) {
        const auto samples = ramp(c.count, c.peak);
        TempFile file("mono.wav", wav16(samples));
        auto engine = engineAt(44100.0f, false);
        engine->loadUserResponse(file.c_str());
        const double* left = engine->response(0);
        for (int i = 0; i < c.count; ++i)
            ASSERT_NEAR(left[i], level16(samples[std::size_t(i)]) * window(i, c.peak, c.count), 1e-12) << c.what << " " << i;
        EXPECT_EQ(left[c.peak], level16(samples[std::size_t(c.peak)])) << c.what;
        expectTail(left, c.count, c.what);
    }
}

TEST(UserResponseEngine, TaperEndsAtEightPercentAndMirrorsAroundThePeak)
{
    // Constant level after the peak shows the window itself.
    std::vector<std::int16_t> samples(100, 10000);
    samples[40] = 20000;
    TempFile file("flat.wav", wav16(samples));
    auto engine = engineAt(44100.0f, false);
    engine->loadUserResponse(file.c_str());
    const double* left = engine->response(0);
    const double level = level16(10000);
    EXPECT_NEAR(left[99], 0.08 * level, 1e-12);
    for (int d = 1; d <= 40; ++d)
        EXPECT_NEAR(left[40 - d], left[40 + d], 1e-12) << d;
    EXPECT_EQ(left[100], 0.0);
}

TEST(UserResponseEngine, ChannelsFollowTheCabinetMode)
{
    // A stereo file whose louder channel is the right one, at frame 10.
    const int frames = 50;
    std::vector<std::int16_t> interleaved;
    for (int i = 0; i < frames; ++i) {
        interleaved.push_back(std::int16_t(1000 + 10 * i));
        interleaved.push_back(std::int16_t(i == 10 ? -32768 : 500 - 20 * i));
    }
    TempFile stereoFile("stereo.wav", wav16(interleaved, 2));
    const auto mono = ramp(frames, 5);
    TempFile monoFile("mono.wav", wav16(mono));

    {
        SCOPED_TRACE("stereo file, stereo mode: one taper from the louder channel");
        auto engine = engineAt(44100.0f, true);
        engine->loadUserResponse(stereoFile.c_str());
        for (int i = 0; i < frames; ++i) {
            const double w = window(i, 10, frames);
            ASSERT_NEAR(engine->response(0)[i], level16(interleaved[2 * i]) * w, 1e-12) << i;
            ASSERT_NEAR(engine->response(1)[i], level16(interleaved[2 * i + 1]) * w, 1e-12) << i;
        }
        expectTail(engine->response(0), frames, "left");
        expectTail(engine->response(1), frames, "right");
    }
    {
        SCOPED_TRACE("stereo file, mono mode: the average, tapered from its own peak");
        auto engine = engineAt(44100.0f, false);
        engine->loadUserResponse(stereoFile.c_str());
        std::vector<double> average(frames);
        int peak = 0;
        for (int i = 0; i < frames; ++i) {
            average[std::size_t(i)] = (level16(interleaved[2 * i]) + level16(interleaved[2 * i + 1])) * 0.5;
            if (std::fabs(average[std::size_t(i)]) > std::fabs(average[std::size_t(peak)]))
                peak = i;
        }
        for (int i = 0; i < frames; ++i)
            ASSERT_NEAR(engine->response(0)[i], average[std::size_t(i)] * window(i, peak, frames), 1e-12) << i;
    }
    {
        SCOPED_TRACE("mono file, stereo mode: the same response on both channels");
        auto engine = engineAt(44100.0f, true);
        engine->loadUserResponse(monoFile.c_str());
        for (int i = 0; i < frames; ++i) {
            ASSERT_NEAR(engine->response(0)[i], level16(mono[std::size_t(i)]) * window(i, 5, frames), 1e-12) << i;
            ASSERT_EQ(engine->response(1)[i], engine->response(0)[i]) << i;
        }
    }
}

TEST(UserResponseEngine, LengthIsCutAtTheConvolverSizeForTheRate)
{
    struct Case {
        float rate;
        int expected;
        bool lowRate;
    };
    const auto samples = ramp(10000, 0, 32767);
    for (const Case& c : {Case{44100.0f, 4096, true}, Case{68000.0f, 4096, true}, Case{96000.0f, 8192, false}}) {
        // A file at the host rate: its samples are used as they are.
        TempFile file("long.wav", wav16(samples, 1, std::uint32_t(c.rate)));
        auto engine = engineAt(c.rate, false);
        EXPECT_EQ(engine->maximumLength(), c.expected);
        EXPECT_EQ(engine->isLowRate(), c.lowRate);
        engine->loadUserResponse(file.c_str());
        const double* left = engine->response(0);
        EXPECT_EQ(left[0], 1.0) << c.rate;
        EXPECT_NEAR(left[c.expected - 1], level16(samples[std::size_t(c.expected - 1)]) * 0.08, 1e-12) << c.rate;
        expectTail(left, c.expected, "cut");
    }
}

// A file that cannot be used leaves no response: the engine passes the
// signal through as if none were named, and says why.
TEST(UserResponseEngine, UnusableFilesLeaveTheSignalUntouched)
{
    WavLayout twelveBit;
    twelveBit.bits = 12;
    WavLayout noRate;
    noRate.rate = 0;
    const Bytes data(64, 0x40);
    const auto withData = [&](const WavLayout& layout) {
        Bytes b = header(layout, data.size());
        b.insert(b.end(), data.begin(), data.end());
        return b;
    };
    TempFile good("good.wav", wav16(ramp(200, 3)));
    struct Case {
        const char* what;
        Bytes bytes; // empty: no file at all
        const char* problem;
    };
    const Case cases[] = {
        {"missing", {}, "cannot be opened"},
        {"not a WAV file", Bytes{'R', 'I', 'F', 'F', 'x'}, "Not a WAV file"},
        {"12-bit", withData(twelveBit), "12-bit PCM"},
        {"rate 0", withData(noRate), "sample rate of 0 Hz"},
        {"NaN, infinities, 1e38", wavFloat({std::nanf(""), INFINITY, -INFINITY, 1e38f}), "not a finite number"},
        {"1e38", wavFloat({0.5f, 1e38f}), "beyond the +40 dBFS"},
    };
    for (const Case& c : cases) {
        TempFile bad("bad.wav");
        if (!c.bytes.empty())
            bad.write(c.bytes);
        for (float rate : {44100.0f, 96000.0f}) {
            auto engine = engineAt(rate, true);
            engine->loadUserResponse(good.c_str());
            ASSERT_TRUE(engine->hasResponse());
            ASSERT_NE(engine->response(0)[3], 0.0);
            engine->loadUserResponse(bad.c_str());
            EXPECT_FALSE(engine->hasResponse()) << c.what;
            EXPECT_NE(engine->lastProblem().find(c.problem), std::string::npos) << c.what << ": " << engine->lastProblem();
            expectTail(engine->response(0), 0, c.what);
            expectTail(engine->response(1), 0, c.what);
            // Sample by sample and by blocks, the input comes out as it went in.
            double l = 1.0, r = -0.5;
            for (int n = 0; n < 5000; ++n) {
                const double inL = l, inR = r;
                engine->processStereo(l, r);
                ASSERT_EQ(l, inL) << c.what << " " << n;
                ASSERT_EQ(r, inR) << c.what << " " << n;
                l = r = std::sin(0.01 * n);
            }
            std::vector<double> left(300, 0.25), right(300, -0.75);
            engine->processStereoBlock(left.data(), right.data(), 300);
            engine->processBlock(left.data(), 300);
            EXPECT_EQ(left, std::vector<double>(300, 0.25)) << c.what;
            EXPECT_EQ(right, std::vector<double>(300, -0.75)) << c.what;
            // A usable file afterwards is heard again, with nothing to report.
            engine->loadUserResponse(good.c_str());
            EXPECT_TRUE(engine->hasResponse()) << c.what;
            EXPECT_EQ(engine->lastProblem(), "") << c.what;
        }
    }
    auto engine = engineAt(44100.0f, false);
    engine->loadUserResponse(good.c_str());
    engine->loadUserResponse(UserResponseEngine::kNoResponse);
    EXPECT_FALSE(engine->hasResponse());
    EXPECT_EQ(engine->lastProblem(), "");
    expectTail(engine->response(0), 0, "empty");
}

// A response recorded at 44.1 kHz sounds at the same frequencies and lasts
// as long at every host rate: a resonance and a low-pass cut-off measured
// in the prepared response, and its length in milliseconds.
TEST(UserResponseEngine, ConvertedResponseKeepsItsFrequenciesAndLength)
{
    constexpr double kFileRate = 44100.0;
    constexpr int kFrames = 1764; // 40 ms
    // A resonance at 1 kHz decaying over 10 ms.
    std::vector<float> resonance(kFrames);
    for (int n = 0; n < kFrames; ++n)
        resonance[std::size_t(n)] = float(std::sin(2.0 * std::numbers::pi * 1000.0 * n / kFileRate) * std::exp(-n / (0.010 * kFileRate)));
    // An ideal low-pass at 2 kHz centred at 20 ms (the engine's taper windows it).
    std::vector<float> lowpass(kFrames);
    for (int n = 0; n < kFrames; ++n) {
        const double t = (n - kFrames / 2) * 2.0 * 2000.0 / kFileRate;
        lowpass[std::size_t(n)] = float(2.0 * 2000.0 / kFileRate * (t == 0.0 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t)));
    }
    TempFile resonanceFile("resonance.wav", wavFloat(resonance));
    TempFile lowpassFile("lowpass.wav", wavFloat(lowpass));

    // |H(f)| of the first n samples of a response at `rate`.
    const auto magnitude = [](const double* h, int n, double rate, double f) {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < n; ++i) {
            re += h[i] * std::cos(2.0 * std::numbers::pi * f * i / rate);
            im -= h[i] * std::sin(2.0 * std::numbers::pi * f * i / rate);
        }
        return std::hypot(re, im);
    };
    const auto usedLength = [](const double* h) {
        int n = UserResponseEngine::kLargeLength;
        while (n > 0 && h[n - 1] == 0.0)
            --n;
        return n;
    };

    for (float rate : {44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        auto engine = engineAt(rate, false);
        engine->loadUserResponse(resonanceFile.c_str());
        ASSERT_TRUE(engine->hasResponse());
        const double* h = engine->response(0);
        const int n = usedLength(h);
        EXPECT_NEAR(1000.0 * n / rate, 40.0, 1000.0 / rate) << n << " samples";
        double peak = 0.0, peakAt = 0.0;
        for (double f = 900.0; f <= 1100.0; f += 0.5) {
            const double m = magnitude(h, n, rate, f);
            if (m > peak) {
                peak = m;
                peakAt = f;
            }
        }
        EXPECT_NEAR(peakAt, 1000.0, 3.0);

        engine->loadUserResponse(lowpassFile.c_str());
        ASSERT_TRUE(engine->hasResponse());
        const int m = usedLength(h);
        EXPECT_NEAR(1000.0 * m / rate, 40.0, 1000.0 / rate) << m << " samples";
        const double dc = magnitude(h, m, rate, 0.0);
        double cutoff = 0.0;
        for (double f = 1500.0; f <= 2500.0 && cutoff == 0.0; f += 0.5)
            if (magnitude(h, m, rate, f) < 0.5 * dc)
                cutoff = f;
        EXPECT_NEAR(cutoff, 2000.0, 3.0);
    }
}

// A file at the host rate passes without conversion, bit for bit; one at
// another rate is converted. The peak on the last sample makes the taper 1
// throughout, so the prepared response is the file itself.
TEST(UserResponseEngine, FileAtTheHostRateIsUsedBitForBit)
{
    std::vector<float> samples(3000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(std::sin(0.37 * double(i)) * 0.6 + 0.001 * double(i % 17));
    samples.back() = 1.0f;
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        TempFile file("exact.wav", wavFloat(samples, std::uint32_t(rate)));
        auto engine = engineAt(rate, false);
        engine->loadUserResponse(file.c_str());
        const double* h = engine->response(0);
        for (std::size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ(h[i], double(samples[i])) << rate << " " << i;
        expectTail(h, int(samples.size()), "exact");
    }
    // The same file at 48 kHz, heard at 44.1 kHz, is converted: shorter in samples.
    TempFile file("other.wav", wavFloat(samples, 48000));
    auto engine = engineAt(44100.0f, false);
    engine->loadUserResponse(file.c_str());
    ASSERT_TRUE(engine->hasResponse());
    const int converted = int(std::lround(3000 * 44100.0 / 48000.0));
    expectTail(engine->response(0), converted, "converted");
    EXPECT_NE(engine->response(0)[converted - 1], 0.0);
}

// A 24-bit stereo file in the extensible header (as ffmpeg and many DAWs
// write it) at 48 kHz, heard at 96 kHz in stereo, and a long response cut at
// the engine's maximum: the head of the conversion is the head of the whole
// file's conversion, and the cut is faded by the taper.
TEST(UserResponseEngine, ExtensibleFileIsConvertedAndCutWithAFade)
{
    constexpr int kFrames = 6000; // 125 ms at 48 kHz: 12000 samples at 96 kHz, cut at 8192
    WavLayout layout;
    layout.formatTag = 0xFFFE;
    layout.subFormat = 1;
    layout.bits = 24;
    layout.channels = 2;
    layout.channelMask = 0x3;
    layout.rate = 48000;
    Bytes data;
    std::vector<double> interleaved;
    for (int i = 0; i < kFrames; ++i) {
        const std::int32_t l = std::int32_t(4000000.0 * std::exp(-i / 2000.0) * std::cos(0.05 * i));
        const std::int32_t r = i == 100 ? 8000000 : std::int32_t(-2000000.0 * std::exp(-i / 3000.0) * std::sin(0.11 * i));
        put24(data, l);
        put24(data, r);
        interleaved.push_back(l <= 0 ? l / 8388608.0 : l / 8388607.0);
        interleaved.push_back(r <= 0 ? r / 8388608.0 : r / 8388607.0);
    }
    Bytes file = header(layout, data.size());
    file.insert(file.end(), data.begin(), data.end());
    TempFile wav("extensible.wav", file);

    auto engine = engineAt(96000.0f, true);
    engine->loadUserResponse(wav.c_str());
    ASSERT_TRUE(engine->hasResponse()) << engine->lastProblem();
    EXPECT_EQ(engine->lastProblem(), "");

    // The whole file converted, cut, and tapered as the engine does.
    std::vector<double> whole;
    std::string problem;
    const std::int64_t frames = ResponseResampler::convert(interleaved.data(), kFrames, 2, 48000.0, 96000.0, 2 * kFrames,
                                                           UserResponseEngine::kLargeLength, whole, problem);
    ASSERT_EQ(frames, UserResponseEngine::kLargeLength) << problem;
    int peak = 0;
    for (int i = 0; i < UserResponseEngine::kLargeLength; ++i)
        if (std::max(std::fabs(whole[2 * i]), std::fabs(whole[2 * i + 1])) >
            std::max(std::fabs(whole[2 * peak]), std::fabs(whole[2 * peak + 1])))
            peak = i;
    EXPECT_NEAR(peak, 200, 1); // the right channel's spike, at twice its index
    for (int i = 0; i < UserResponseEngine::kLargeLength; ++i) {
        const double w = window(i, peak, UserResponseEngine::kLargeLength);
        ASSERT_NEAR(engine->response(0)[i], whole[2 * i] * w, 1e-12) << i;
        ASSERT_NEAR(engine->response(1)[i], whole[2 * i + 1] * w, 1e-12) << i;
    }
    // The cut is faded to 8 % of the converted signal.
    EXPECT_NEAR(engine->response(0)[UserResponseEngine::kLargeLength - 1], 0.08 * whole[2 * (UserResponseEngine::kLargeLength - 1)], 1e-12);
}

TEST(UserResponseEngine, ImpulseReproducesTheScaledResponse)
{
    struct Case {
        float rate;
        bool stereo;
        int length;
    };
    for (const Case& c : {Case{44100.0f, false, 4096}, Case{48000.0f, true, 4096}, Case{96000.0f, true, 8192}}) {
        std::vector<std::int16_t> interleaved;
        for (int i = 0; i < 10000; ++i) {
            interleaved.push_back(std::int16_t((i * 131) % 20001 - 10000));
            interleaved.push_back(std::int16_t((i * 71) % 16001 - 8000));
        }
        TempFile file("impulse.wav", wav16(interleaved, 2));
        auto engine = engineAt(c.rate, c.stereo);
        engine->reset();
        engine->loadUserResponse(file.c_str());
        const std::vector<double> left(engine->response(0), engine->response(0) + c.length);
        const std::vector<double> right(engine->response(1), engine->response(1) + c.length);
        for (int n = 0; n < c.length + 600; ++n) {
            double l = n == 0 ? 1.0 : 0.0;
            double r = l;
            if (c.stereo)
                engine->processStereo(l, r);
            else
                engine->process(l);
            const double wantL = n < c.length ? 0.25 * left[std::size_t(n)] : 0.0;
            ASSERT_NEAR(l, wantL, 1e-9) << c.rate << " sample " << n;
            if (c.stereo) {
                const double wantR = n < c.length ? 0.25 * right[std::size_t(n)] : 0.0;
                ASSERT_NEAR(r, wantR, 1e-9) << c.rate << " sample " << n;
            }
        }
    }
}

// After a time without a response (a file that failed, or the chain leaving
// the engine out) the convolvers still hold the input of the last block they
// played; a response heard again must not replay it. An impulse after such a
// time gives exactly the scaled response, by blocks and sample by sample.
TEST(UserResponseEngine, ResponseAfterATimeWithoutOneStartsFromSilence)
{
    TempFile good("good.wav", wav16(ramp(3000, 5)));
    TempFile missing("missing.wav");
    const auto noise = [](int n) { return std::sin(0.37 * n) + 0.5 * std::sin(1.3 * n); };
    for (const bool skipped : {false, true}) {
        for (const bool byBlocks : {false, true}) {
            const char* what = skipped ? "left out" : "failed file";
            auto engine = engineAt(48000.0f, false);
            engine->loadUserResponse(good.c_str());
            std::vector<double> block(256);
            for (int k = 0; k < 8; ++k) {
                for (int i = 0; i < 256; ++i)
                    block[std::size_t(i)] = noise(256 * k + i);
                engine->processBlock(block.data(), 256);
            }
            if (skipped) {
                engine->skip();
            } else {
                engine->loadUserResponse(missing.c_str());
                engine->processBlock(block.data(), 256);
                engine->loadUserResponse(good.c_str());
            }
            const std::vector<double> response(engine->response(0), engine->response(0) + 4096);
            std::vector<double> out(4096 + 256, 0.0);
            out[0] = 1.0;
            if (byBlocks) {
                for (std::size_t at = 0; at < out.size(); at += 256)
                    engine->processBlock(out.data() + at, 256);
            } else {
                for (double& x : out)
                    engine->process(x);
            }
            for (std::size_t n = 0; n < out.size(); ++n)
                ASSERT_NEAR(out[n], n < 4096 ? 0.25 * response[n] : 0.0, 1e-9) << what << " " << byBlocks << " sample " << n;
        }
    }
}

TEST(UserResponseEngine, ClearSilencesTheOutput)
{
    TempFile file("clear.wav", wav16(ramp(3000, 2)));
    auto engine = engineAt(44100.0f, false);
    engine->loadUserResponse(file.c_str());
    double x = 1.0;
    for (int n = 0; n < 1000; ++n, x = 0.5)
        engine->process(x);
    engine->reset();
    expectTail(engine->response(0), 0, "after clear");
    for (int n = 0; n < 5000; ++n) {
        double y = 0.0;
        engine->process(y);
        ASSERT_EQ(y, 0.0) << n;
    }
}

// Loading while the audio thread runs: the audio thread never sees a torn
// response (ThreadSanitizer checks the hand-over) and the output stays finite
// and bounded by the largest possible response.
TEST(UserResponseEngine, LoadsWhileAudioRuns)
{
    TempFile a("a.wav", wav16(ramp(4096, 100), 1));
    TempFile b("b.wav", wav16(std::vector<std::int16_t>(6000, -20000), 2));
    auto engine = engineAt(44100.0f, true);
    engine->loadUserResponse(a.c_str());
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int k = 0; k < 40; ++k)
            engine->loadUserResponse(k % 3 == 0 ? b.c_str() : k % 3 == 1 ? a.c_str() : UserResponseEngine::kNoResponse);
        done = true;
    });
    double worst = 0.0;
    for (long n = 0; !done || n < 20000; ++n) {
        double l = (n % 64 == 0) ? 1.0 : 0.0;
        double r = -l;
        engine->processStereo(l, r);
        ASSERT_TRUE(std::isfinite(l) && std::isfinite(r)) << n;
        worst = std::max({worst, std::fabs(l), std::fabs(r)});
    }
    loader.join();
    // An impulse every 64 samples over at most 4096 taps of magnitude <= 1, scaled by 0.25.
    EXPECT_LE(worst, 0.25 * 64.0 + 1e-9);
}
