/*
 * Drives readWav through WAV byte images written to temporary files, checking how each sample
 * format becomes doubles, how the fmt and data chunks are found among others, which files are
 * refused and with what message, and how the declared size and the frame limit bound what is
 * stored. readBytes is the usual entry: it writes the bytes, calls readWav with a frame limit, and
 * checks that the returned flag agrees with info.loaded. withData joins a header built from a
 * WavLayout to raw sample bytes, so a test can describe the format and the payload separately,
 * even when they disagree.
 */
#include "cabinet/WavReader.h"

#include <bit>
#include <cmath>
#include <string>

#include "tests/support/WavFixture.h"

using namespace fixture;

namespace {

// Used as the frame cap: with stereo, 8192 frames hold 16384 doubles, which is why the storage
// test reserves 2 * kLimit.
constexpr std::int64_t kLimit = 8192; // the largest response the engine uses

// The TempFile is removed when this returns, so all reading happens inside the call; ok is
// optional so the refusal table can see the return value itself.
WavInfo readBytes(const Bytes& bytes, std::int64_t limit = kLimit, bool* ok = nullptr)
{
    TempFile file("reader.wav", bytes);
    WavInfo info;
    const bool result = readWav(file.c_str(), info, limit);
    if (ok)
        *ok = result;
    // Checked on success and refusal alike, so every test that goes through here also checks that
    // loaded mirrors the return value.
    EXPECT_EQ(result, info.loaded);
    return info;
}

// The header's data size comes from data.size() unless the layout sets dataSize itself, which is
// how the short-data and huge-size tests declare more than they supply.
Bytes withData(const WavLayout& layout, const Bytes& data)
{
    Bytes b = header(layout, data.size());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

} // namespace

// Negative codes divide by 32768 and positive ones by 32767, so both ends map exactly to -1.0 and
// 1.0, -16384 gives exactly -0.5, and 16384 gives a little over 0.5. The defaults of wav16 show
// here as 44100 Hz mono.
TEST(WavReader, SixteenBitMapsBothFullScalesToPlusMinusOne)
{
    const WavInfo info = readBytes(wav16({-32768, -16384, 0, 16384, 32767}));
    ASSERT_TRUE(info.loaded);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.sampleRate, 44100u);
    EXPECT_EQ(info.sampleCount, 5);
    ASSERT_EQ(info.samples.size(), 5u);
    EXPECT_EQ(info.samples[0], -1.0);
    EXPECT_EQ(info.samples[1], -0.5);
    EXPECT_EQ(info.samples[2], 0.0);
    EXPECT_EQ(info.samples[3], 16384.0 / 32767.0);
    EXPECT_EQ(info.samples[4], 1.0);
}

// The all-ones code must be sign-extended from bit 23 to give -1/8388608; without that it would
// read as a large positive value. Negatives divide by 2^23 and positives by 2^23 - 1.
TEST(WavReader, TwentyFourBitSignExtendsAndScales)
{
    WavLayout layout;
    layout.bits = 24;
    Bytes data;
    for (std::int32_t s : {-8388608, -1, 1, 8388607, 0x123456})
        put24(data, s);
    const WavInfo info = readBytes(withData(layout, data));
    ASSERT_TRUE(info.loaded);
    ASSERT_EQ(info.samples.size(), 5u);
    EXPECT_EQ(info.samples[0], -1.0);
    EXPECT_EQ(info.samples[1], -1.0 / 8388608.0);
    EXPECT_EQ(info.samples[2], 1.0 / 8388607.0);
    EXPECT_EQ(info.samples[3], 1.0);
    EXPECT_EQ(info.samples[4], double(0x123456) / 8388607.0);
}

// 0x80000000 is the most negative code and 0xFFFFFFFF is -1 in two's complement, giving -1.0 and
// -1/2^31; positives divide by 2^31 - 1, so 0x40000000 lands just above 0.5.
TEST(WavReader, ThirtyTwoBitIntegerScales)
{
    WavLayout layout;
    layout.bits = 32;
    Bytes data;
    for (std::uint32_t s : {0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x40000000u})
        put32(data, s);
    const WavInfo info = readBytes(withData(layout, data));
    ASSERT_TRUE(info.loaded);
    ASSERT_EQ(info.samples.size(), 4u);
    EXPECT_EQ(info.samples[0], -1.0);
    EXPECT_EQ(info.samples[1], -1.0 / 2147483648.0);
    EXPECT_EQ(info.samples[2], 1.0);
    EXPECT_EQ(info.samples[3], 1073741824.0 / 2147483647.0);
}

// Float values pass through with no scaling or clamping; ±100 is 20·log10(100) = +40 dBFS, the
// highest level still accepted, and it sets no message.
TEST(WavReader, FloatSamplesAreTakenUnscaledUpToFortyDecibelsAboveFullScale)
{
    WavLayout layout;
    layout.formatTag = 3;
    layout.bits = 32;
    Bytes data;
    for (float x : {1.5f, -2.25f, 0.125f, -1.0f, 100.0f, -100.0f})
        put32(data, std::bit_cast<std::uint32_t>(x));
    const WavInfo info = readBytes(withData(layout, data));
    ASSERT_TRUE(info.loaded);
    ASSERT_EQ(info.samples.size(), 6u);
    EXPECT_EQ(info.samples[0], 1.5);
    EXPECT_EQ(info.samples[1], -2.25);
    EXPECT_EQ(info.samples[2], 0.125);
    EXPECT_EQ(info.samples[3], -1.0);
    EXPECT_EQ(info.samples[4], 100.0);
    EXPECT_EQ(info.samples[5], -100.0);
    EXPECT_EQ(info.message, "");
}

// Every sample format in the plain and the extensible header, mono and
// stereo, with the channel masks writers use: the same values come out.
TEST(WavReader, EveryCommonLayoutLoads)
{
    struct Format {
        const char* what;
        std::uint16_t tag; // 1 PCM, 3 float
        std::uint16_t bits;
        std::uint16_t validBits; // extensible only; 0: all
    };
    const Format formats[] = {
        {"PCM 8", 1, 8, 0},     {"PCM 16", 1, 16, 0},   {"PCM 24", 1, 24, 0},    {"PCM 32", 1, 32, 0},
        {"PCM 24 in 32", 1, 32, 24}, {"float 32", 3, 32, 0}, {"float 64", 3, 64, 0},
    };
    // Fractions of full scale, negated in the right channel: -1 and +1 are both ends of the range.
    const double levels[] = {-1.0, -0.5, 0.0, 0.25};
    // Every format is tried with the plain and the extensible header, in mono and stereo, and the
    // decoded samples must match exactly.
    for (const Format& f : formats) {
        for (bool extensible : {false, true}) {
            // validBits exists only in the extensible chunk, so "PCM 24 in 32" has no plain-header
            // form.
            if (!extensible && f.validBits != 0)
                continue;
            for (std::uint16_t channels : {1, 2}) {
                WavLayout layout;
                layout.bits = f.bits;
                layout.channels = channels;
                layout.rate = 48000;
                if (extensible) {
                    layout.formatTag = 0xFFFE;
                    layout.subFormat = f.tag;
                    layout.validBits = f.validBits;
                    layout.channelMask = channels == 1 ? 0x4 : 0x3; // front centre; front left and right
                } else {
                    layout.formatTag = f.tag;
                }
                Bytes data;
                std::vector<double> expected;
                for (double level : levels) {
                    for (int c = 0; c < channels; ++c) {
                        // The right channel is negated so that a stereo read which swaps or
                        // repeats channels produces different values.
                        const double x = c == 0 ? level : -level;
                        if (f.tag == 3 && f.bits == 32)
                            put32(data, std::bit_cast<std::uint32_t>(float(x)));
                        else if (f.tag == 3) {
                            // A 64-bit float is written as its low word and then its high word,
                            // which gives little-endian byte order.
                            const std::uint64_t v = std::bit_cast<std::uint64_t>(x);
                            put32(data, std::uint32_t(v));
                            put32(data, std::uint32_t(v >> 32));
                        } else {
                            // Negative full scale is 2^(bits-1); positive values divide by one less.
                            const double full = std::ldexp(1.0, f.bits - 1);
                            // Levels at or below zero scale by full and positive ones by full - 1,
                            // truncated toward zero: at 16 bits, -1 gives -32768, -0.5 gives
                            // -16384, and 0.25 gives 8191.75, stored as 8191.
                            const auto code = std::int64_t(x <= 0.0 ? x * full : x * (full - 1.0));
                            // 8-bit PCM is unsigned with 128 as zero, so code -128 is stored as
                            // byte 0.
                            if (f.bits == 8)
                                data.push_back(std::uint8_t(code + 128));
                            else if (f.bits == 16)
                                put16(data, std::uint16_t(code));
                            else if (f.bits == 24)
                                put24(data, std::int32_t(code));
                            else
                                put32(data, std::uint32_t(std::int32_t(code)));
                            // The expected value comes from the truncated code, not from the
                            // level: 8191 gives 8191/32767, which is not exactly 0.25.
                            expected.push_back(code <= 0 ? double(code) / full : double(code) / (full - 1.0));
                            // Skips the push below, which applies to the float formats only, since
                            // -1, -0.5, 0 and 0.25 are exact in float and double.
                            continue;
                        }
                        expected.push_back(x);
                    }
                }
                const std::string what = std::string(f.what) + (extensible ? " extensible" : " plain") +
                                         (channels == 1 ? " mono" : " stereo");
                const WavInfo info = readBytes(withData(layout, data));
                ASSERT_TRUE(info.loaded) << what << ": " << info.message;
                EXPECT_EQ(info.sampleRate, 48000u) << what;
                EXPECT_EQ(info.storedChannels, channels) << what;
                EXPECT_EQ(info.samples, expected) << what;
                EXPECT_EQ(info.message, "") << what;
            }
        }
    }
}

// The default layout is 16 bits, so the tag says float but the reader decodes integer PCM: bytes
// 0x00, 0x40 form 16384, which gives 16384/32767.
TEST(WavReader, SixteenBitDataUnderTheFloatTagIsStillInteger)
{
    WavLayout layout;
    layout.formatTag = 3;
    const WavInfo info = readBytes(withData(layout, {0x00, 0x40}));
    ASSERT_TRUE(info.loaded);
    EXPECT_EQ(info.samples.at(0), 16384.0 / 32767.0);
}

TEST(WavReader, FindsTagsWhereverTheyAreAndIgnoresOtherChunks)
{
    // data before fmt, with an unrelated chunk in front of both.
    Bytes b;
    putTag(b, "RIFF");
    // The RIFF size is written as 0, and the file still loads.
    put32(b, 0);
    putTag(b, "WAVE");
    // A LIST chunk of 4 bytes holding only "INFO" must be skipped over.
    putTag(b, "LIST");
    put32(b, 4);
    putTag(b, "INFO");
    // The data chunk comes before fmt, so both must be located before any sample is decoded.
    putTag(b, "data");
    put32(b, 4);
    // Left is 0x4000 = 16384; right is 0xC000 = -16384, which is exactly -0.5.
    put16(b, 0x4000);
    put16(b, 0xC000);
    putTag(b, "fmt ");
    // A 16-byte fmt body: PCM, two channels, 48000 Hz, 192000 bytes a second, 4-byte frames, 16
    // bits; 4 data bytes over a block align of 4 give the one frame checked below.
    put32(b, 16);
    put16(b, 1);
    put16(b, 2);
    put32(b, 48000);
    put32(b, 48000 * 4);
    put16(b, 4);
    put16(b, 16);
    const WavInfo info = readBytes(b);
    ASSERT_TRUE(info.loaded);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.storedChannels, 2);
    EXPECT_EQ(info.frameCount, 1);
    ASSERT_EQ(info.samples.size(), 2u);
    EXPECT_EQ(info.samples[0], 16384.0 / 32767.0);
    EXPECT_EQ(info.samples[1], -0.5);
}

// Each refused file gets a message that says what it is (and, for a format
// that is not read, what would be).
TEST(WavReader, RejectsUnusableFilesAndSaysWhy)
{
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message; // a part of the message
    };
    // Builds a default WavLayout and applies one edit, so each case states only what differs from
    // a valid file.
    auto layout = [](auto edit) {
        WavLayout s;
        edit(s);
        return s;
    };
    // Four 16-bit samples, 1 to 4, little-endian.
    const Bytes fourSamples = {1, 0, 2, 0, 3, 0, 4, 0};
    Bytes notRiff = wav16({1, 2});
    // In the 44-byte canonical header, "RIFF" starts at byte 0, "WAVE" at 8, "fmt " at 12 and
    // "data" at 36, which is 12 + 8 + 16; each edit spoils one tag.
    notRiff[0] = 'X';
    Bytes notWave = wav16({1, 2});
    notWave[8] = 'X';
    Bytes noFormat = wav16({1, 2});
    noFormat[12] = 'X';
    Bytes noData = wav16({1, 2});
    noData[36] = 'X';
    // A second "fmt " ahead of the data tag: which format describes the data is unclear.
    Bytes secondFormat = wav16({1, 2});
    {
        // Bytes 12 to 36 are the whole fmt chunk, its 8-byte header and 16-byte body, inserted
        // again just before the data tag.
        Bytes extra(secondFormat.begin() + 12, secondFormat.begin() + 36);
        secondFormat.insert(secondFormat.begin() + 36, extra.begin(), extra.end());
    }
    Bytes headerCut = wav16({1, 2});
    headerCut.resize(40); // the data header ends half-way through its size field
    Bytes unknownGuid = withData(layout([](WavLayout& s) { s.formatTag = 0xFFFE; s.subFormat = 1; }), fourSamples);
    // 12 + 8 reaches the fmt body, and 24 more pass its 16 plain bytes, the 2-byte extension size,
    // the 2 valid bits and the 4-byte channel mask, reaching the GUID; the extra 5 move past its
    // leading format code, so the code still reads PCM but the GUID no longer matches.
    unknownGuid[12 + 8 + 24 + 2 + 3] ^= 0x55; // a byte of the GUID's fixed tail
    // Floats: the four samples of a runaway response, and each bad value alone.
    const float nan = std::nanf("");

    // Worked levels: 1e38 gives 20·log10(1e38) = 760 dBFS; 100.5 gives about 40.04 dBFS, printed
    // as +40.0 but still over the limit. Frames count per channel: in the stereo case, 0.5 and 0.5
    // make frame 0 and 0.25 with NaN make frame 1. With several bad values, the first one in the
    // file is reported. Two channels of 16 bits need 4 bytes a frame, so a data size of 3 holds
    // none.
    const Case cases[] = {
        {"empty file", {}, "The file is empty."},
        {"not RIFF", notRiff, "Not a WAV file"},
        {"not WAVE", notWave, "Not a WAV file"},
        {"no fmt tag", noFormat, "no \"fmt \" chunk"},
        {"no data tag", noData, "no \"data\" chunk"},
        {"second fmt before data", secondFormat, "second \"fmt \" chunk"},
        {"data header cut short", headerCut, "ends inside"},
        {"extensible tag, plain chunk", withData(layout([](WavLayout& s) { s.formatTag = 0xFFFE; }), fourSamples),
         "extensible format chunk is cut short"},
        {"extensible, unknown GUID", unknownGuid, "unknown sub-format"},
        {"extensible ADPCM", withData(layout([](WavLayout& s) { s.formatTag = 0xFFFE; s.subFormat = 2; }), fourSamples),
         "extensible WAV file of sub-format Microsoft ADPCM (0x0002); accepted are PCM of 8, 16, 24 or 32 bits"},
        {"ADPCM tag", withData(layout([](WavLayout& s) { s.formatTag = 2; s.bits = 4; }), fourSamples),
         "WAV file of format Microsoft ADPCM (0x0002); accepted are"},
        {"MP3 tag", withData(layout([](WavLayout& s) { s.formatTag = 0x55; }), fourSamples), "MPEG layer 3 (0x0055)"},
        {"unknown tag", withData(layout([](WavLayout& s) { s.formatTag = 0x1234; }), fourSamples),
         "unknown format 0x1234; accepted are"},
        {"12-bit PCM", withData(layout([](WavLayout& s) { s.bits = 12; }), fourSamples),
         "A WAV file of 12-bit PCM samples; accepted are PCM of 8, 16, 24 or 32 bits and IEEE float of 32 or 64 bits"},
        {"64-bit PCM", withData(layout([](WavLayout& s) { s.bits = 64; }), Bytes(16, 1)), "64-bit PCM samples"},
        {"extensible 20-bit container",
         withData(layout([](WavLayout& s) { s.formatTag = 0xFFFE; s.subFormat = 1; s.bits = 20; }), fourSamples),
         "An extensible WAV file of 20-bit PCM samples"},
        {"block align 0", withData(layout([](WavLayout& s) { s.blockAlign = 0; }), fourSamples), "block align 0"},
        {"no channels", withData(layout([](WavLayout& s) { s.channels = 0; s.blockAlign = 2; }), fourSamples),
         "no channels"},
        {"rate 0", withData(layout([](WavLayout& s) { s.rate = 0; }), fourSamples), "sample rate of 0 Hz"},
        {"data smaller than a frame", withData(layout([](WavLayout& s) { s.channels = 2; s.dataSize = 3; }), fourSamples),
         "holds no samples"},
        {"empty data", withData(WavLayout{}, {}), "holds no samples"},
        {"NaN, infinities and 1e38", wavFloat({nan, INFINITY, -INFINITY, 1e38f}), "not a finite number (frame 0)"},
        {"+infinity", wavFloat({0.5f, INFINITY}), "not a finite number (frame 1)"},
        {"-infinity", wavFloat({0.5f, 0.25f, -INFINITY}), "not a finite number (frame 2)"},
        {"1e38", wavFloat({0.5f, 1e38f, 0.25f}), "reaches +760.0 dBFS, beyond the +40 dBFS"},
        {"just beyond +40 dBFS", wavFloat({0.5f, -100.5f}), "reaches +40.0 dBFS, beyond"},
        {"NaN in the right channel", wavFloat({0.5f, 0.5f, 0.25f, nan}, 44100, 2), "not a finite number (frame 1)"},
    };
    for (const Case& c : cases) {
        // Starts true so that the check below fails unless readWav really returned false.
        bool ok = true;
        const WavInfo info = readBytes(c.bytes, kLimit, &ok);
        EXPECT_FALSE(ok) << c.what;
        // A refused file must leave no samples behind, as well as a message containing the
        // expected part.
        EXPECT_TRUE(info.samples.empty()) << c.what;
        EXPECT_NE(info.message.find(c.message), std::string::npos) << c.what << ": " << info.message;
    }
}

// The same info is used for both calls; a null path must also return false and leave loaded false.
TEST(WavReader, MissingFileFailsQuietly)
{
    WavInfo info;
    EXPECT_FALSE(readWav((testing::TempDir() + "no-such-file.wav").c_str(), info, kLimit));
    EXPECT_EQ(info.message, "The file cannot be opened.");
    EXPECT_FALSE(readWav(nullptr, info, kLimit));
    EXPECT_FALSE(info.loaded);
}

TEST(WavReader, DataShorterThanDeclaredReadsAsZeroBeyondTheFile)
{
    WavLayout layout;
    // 60 whole samples and one stray byte make 121 bytes against 200 declared; sampleCount still
    // reports the declared 100.
    layout.dataSize = 200; // 100 samples declared
    Bytes data;
    for (int i = 0; i < 60; ++i)
        put16(data, 1000);
    data.push_back(0x55); // half a sample at the very end
    const WavInfo info = readBytes(withData(layout, data));
    ASSERT_TRUE(info.loaded);
    EXPECT_EQ(info.sampleCount, 100);
    ASSERT_EQ(info.samples.size(), 100u);
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(info.samples[i], 1000.0 / 32767.0) << i;
    // Samples 60 to 99 are all zero, including the one where the lone 0x55 byte sits, so half a
    // sample is never assembled into a value.
    for (int i = 60; i < 100; ++i)
        ASSERT_EQ(info.samples[i], 0.0) << i;
}

// Two channels of 16 bits make 4-byte frames, so the declared 0xFFFFFFFC bytes count 1073741823
// frames; the limit of 4096 frames stores 8192 samples, of which only the first 10 come from the
// file. The capacity check shows that the buffer was not sized from the declared length.
TEST(WavReader, HugeDeclaredSizeHoldsOnlyTheFramesAskedFor)
{
    WavLayout layout;
    layout.channels = 2;
    layout.dataSize = 0xFFFFFFFC;
    Bytes data;
    for (int i = 0; i < 10; ++i)
        put16(data, std::uint16_t(100 * (i + 1)));
    const WavInfo info = readBytes(withData(layout, data), 4096);
    ASSERT_TRUE(info.loaded);
    EXPECT_EQ(info.frameCount, 0xFFFFFFFCll / 4);
    EXPECT_EQ(info.sampleCount, 0xFFFFFFFCll / 2);
    EXPECT_EQ(info.storedFrames, 4096);
    ASSERT_EQ(info.samples.size(), 8192u);
    EXPECT_EQ(info.samples[9], 1000.0 / 32767.0);
    EXPECT_EQ(info.samples[10], 0.0);
    EXPECT_LE(info.samples.capacity(), 8192u);
}

TEST(WavReader, WideFileKeepsTheFirstTwoChannelsOfEachFrame)
{
    // Each sample is 1000·(frame + 1) + channel, so a stored value shows which frame and channel
    // it came from; only channels 0 and 1 must appear, two to a frame.
    for (std::uint16_t channels : {3, 6}) {
        WavLayout layout;
        layout.channels = channels;
        Bytes data;
        const int frames = 5;
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
                put16(data, std::uint16_t(1000 * (f + 1) + c));
        const WavInfo info = readBytes(withData(layout, data));
        ASSERT_TRUE(info.loaded);
        // sampleCount counts every channel in the file, while the stored samples and
        // storedChannels count only the two that are kept.
        EXPECT_EQ(info.sampleCount, frames * channels);
        EXPECT_EQ(info.storedChannels, 2);
        ASSERT_EQ(info.samples.size(), std::size_t(2 * frames));
        for (int f = 0; f < frames; ++f) {
            EXPECT_EQ(info.samples[2 * f], (1000.0 * (f + 1)) / 32767.0) << channels << " " << f;
            EXPECT_EQ(info.samples[2 * f + 1], (1000.0 * (f + 1) + 1) / 32767.0) << channels << " " << f;
        }
        EXPECT_EQ(info.message, "The file has " + std::to_string(channels) + " channels; the first two are used.");
    }
}

TEST(WavReader, ReaderReusesReservedStorage)
{
    WavInfo info;
    // 3000 stereo samples are 1500 frames, which fit in the reservation, so an unchanged data()
    // shows the buffer was reused and not reallocated.
    info.samples.reserve(2 * kLimit);
    const double* storage = info.samples.data();
    TempFile file("reuse.wav", wav16(std::vector<std::int16_t>(3000, 7), 2));
    ASSERT_TRUE(readWav(file.c_str(), info, kLimit));
    EXPECT_EQ(info.samples.data(), storage);
    TempFile broken("broken.wav", Bytes{'R', 'I', 'F', 'F'});
    // A failing read of a 4-byte file between the two good reads must not free the reserved buffer
    // either.
    ASSERT_FALSE(readWav(broken.c_str(), info, kLimit));
    ASSERT_TRUE(readWav(file.c_str(), info, kLimit));
    EXPECT_EQ(info.samples.data(), storage);
}

TEST(WavReader, FindsATagThatStraddlesTheScanBlocks)
{
    // A padding chunk pushes the data tag across the reader's 64 KiB scan
    // blocks, at every alignment of its four bytes.
    for (std::uint32_t shift = 0; shift < 4; ++shift) {
        Bytes b = wav16({1234});
        const std::size_t dataTag = 36;
        // wav16 puts the data tag at byte 36; inserting 8 bytes of chunk header plus this padding
        // moves it to 36 + 8 + padding = 65534 + shift. The tag therefore begins two or one bytes
        // before the 65536 boundary, exactly on it, or one byte after it.
        const std::uint32_t padding = 65536 - 2 - std::uint32_t(dataTag) - 8 + shift;
        Bytes junk;
        putTag(junk, "junk");
        put32(junk, padding);
        junk.resize(junk.size() + padding, 0);
        b.insert(b.begin() + dataTag, junk.begin(), junk.end());
        const WavInfo info = readBytes(b);
        ASSERT_TRUE(info.loaded) << shift;
        EXPECT_EQ(info.samples.at(0), 1234.0 / 32767.0) << shift;
    }
}
