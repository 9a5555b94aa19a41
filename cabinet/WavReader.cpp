#include "cabinet/WavReader.h"
#include "text/Utf8Path.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

namespace {

constexpr std::int64_t kRiffHeaderBytes = 12;
constexpr std::int64_t kFormatChunkBytes = 24;   // id, size and the 16 bytes of the plain format
constexpr std::int64_t kExtensibleChunkBytes = 48; // id, size, 16 bytes, cbSize, valid bits, mask, GUID
constexpr std::int64_t kDataHeaderBytes = 8;
constexpr std::size_t kTagBytes = 4;
constexpr std::size_t kScanBlockBytes = 64 * 1024; // tag scan reads the file in blocks of this size
constexpr std::size_t kWindowBytes = 48 * 1024;    // sample reads; a multiple of every frame size of 1 or 2 channels

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// The sub-format GUID of the extensible header: its first two bytes are the
// format tag (PCM or float), the other fourteen are fixed.
constexpr unsigned char kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Full-scale divisors: negative values divide by 2^(n-1), positive ones by 2^(n-1) - 1,
// so both ends of the integer range land exactly on -1 and +1.
constexpr double kNegative8 = 128.0;
constexpr double kPositive8 = 127.0;
constexpr double kNegative16 = 32768.0;
constexpr double kPositive16 = 32767.0;
constexpr double kNegative24 = 8388608.0;
constexpr double kPositive24 = 8388607.0;
constexpr double kNegative32 = 2147483648.0;
constexpr double kPositive32 = 2147483647.0;

// Names of the format tags that WAV writers commonly use, for the messages.
struct FormatName {
    std::uint16_t tag;
    const char* name;
};
constexpr FormatName kFormatNames[] = {
    {0x0001, "PCM"},        {0x0002, "Microsoft ADPCM"}, {0x0003, "IEEE float"},
    {0x0006, "A-law"},      {0x0007, "mu-law"},          {0x0011, "IMA ADPCM"},
    {0x0031, "GSM 6.10"},   {0x0050, "MPEG"},            {0x0055, "MPEG layer 3"},
    {0x00FF, "AAC"},        {0x2000, "AC-3"},            {0xF1AC, "FLAC"},
};

const char* formatName(std::uint16_t tag)
{
    for (const FormatName& f : kFormatNames)
        if (f.tag == tag)
            return f.name;
    return nullptr;
}

// printf into a string (the messages are short).
template <typename... Args>
std::string formatted(const char* format, Args... args)
{
    char text[320];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Little-endian fields, assembled byte by byte so the result is the same on any host.
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint64_t le64(const unsigned char* p) { return std::uint64_t(le32(p)) | (std::uint64_t(le32(p + 4)) << 32); }

double scaled(std::int32_t s, double negative, double positive) { return s <= 0 ? s / negative : s / positive; }

// How the samples are stored.
struct Encoding {
    int bytes = 0;        // bytes per sample: 1, 2, 3, 4 or 8
    bool isFloat = false; // IEEE float (4 or 8 bytes); integer PCM otherwise
};

// One sample in the file's encoding, as a double.
double decodeSample(const unsigned char* p, Encoding e)
{
    switch (e.bytes) {
    case 1: // unsigned, 128 is zero
        return scaled(std::int32_t(p[0]) - 128, kNegative8, kPositive8);
    case 2:
        return scaled(std::int16_t(le16(p)), kNegative16, kPositive16);
    case 3: {
        // Sign-extend the 24-bit two's-complement value through the top byte.
        const std::int32_t s = std::int32_t((std::uint32_t(p[0]) << 8) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 24)) >> 8;
        return scaled(s, kNegative24, kPositive24);
    }
    case 4:
        if (e.isFloat)
            return double(std::bit_cast<float>(le32(p)));
        return scaled(std::int32_t(le32(p)), kNegative32, kPositive32);
    default:
        return std::bit_cast<double>(le64(p));
    }
}

// The input file with positioned reads. A short read (end of file) is not an
// error: the caller learns how many bytes were there.
class InputFile {
public:
    explicit InputFile(const char* path) : stream_(text::pathFromUtf8(path), std::ios::binary)
    {
        if (!stream_)
            return;
        stream_.seekg(0, std::ios::end);
        const std::streamoff end = stream_.tellg();
        size_ = end > 0 ? std::int64_t(end) : 0;
    }

    std::int64_t size() const { return size_; }
    bool isOpen() const { return stream_.is_open(); }

    std::size_t readAt(std::int64_t offset, unsigned char* destination, std::size_t count)
    {
        if (offset < 0 || offset >= size_)
            return 0;
        stream_.clear();
        stream_.seekg(std::streamoff(offset));
        stream_.read(reinterpret_cast<char*>(destination), std::streamsize(count));
        const std::streamsize got = stream_.gcount();
        return got > 0 ? std::size_t(got) : 0;
    }

    bool readExactly(std::int64_t offset, unsigned char* destination, std::size_t count)
    {
        return readAt(offset, destination, count) == count;
    }

private:
    std::ifstream stream_; // the open file, binary
    std::int64_t size_ = 0; // bytes in the file; 0 when it could not be opened
};

// Positions of the first "fmt " and "data" tags, found by a scan that
// advances one byte at a time and ignores chunk sizes.
struct TagPositions {
    std::int64_t format = -1; // offset of "fmt ", -1 while not seen
    std::int64_t data = -1;   // offset of "data", -1 while not seen
};

// Fails on end of file without both tags, and on a tag that repeats before
// the other one is found: a second "fmt " ahead of any "data" leaves it
// unclear which format describes the data, so such a file is rejected.
bool scanForTags(InputFile& file, TagPositions& found, std::string& message)
{
    unsigned char block[kScanBlockBytes + kTagBytes - 1];
    for (std::int64_t base = 0; base < file.size(); base += std::int64_t(kScanBlockBytes)) {
        const std::size_t got = file.readAt(base, block, sizeof block);
        if (got < kTagBytes)
            break;
        const std::size_t last = std::min(kScanBlockBytes, got - kTagBytes + 1);
        for (std::size_t i = 0; i < last; ++i) {
            // The first byte rules out almost every position before a
            // whole comparison is needed.
            std::int64_t* slot = nullptr;
            if (block[i] == 'f' && std::memcmp(block + i, "fmt ", kTagBytes) == 0)
                slot = &found.format;
            else if (block[i] == 'd' && std::memcmp(block + i, "data", kTagBytes) == 0)
                slot = &found.data;
            else
                continue;
            if (*slot >= 0) {
                message = slot == &found.format ? "The WAV file has a second \"fmt \" chunk before its \"data\" chunk."
                                                : "The WAV file has a second \"data\" chunk before its \"fmt \" chunk.";
                return false;
            }
            *slot = base + std::int64_t(i);
            if (found.format >= 0 && found.data >= 0)
                return true;
        }
    }
    message = found.format < 0 ? "The WAV file has no \"fmt \" chunk." : "The WAV file has no \"data\" chunk.";
    return false;
}

// Fills the headers; `dataStart` receives the offset of the first sample.
bool readHeaders(InputFile& file, WavInfo& info, std::int64_t& dataStart)
{
    unsigned char riff[kRiffHeaderBytes];
    if (!file.readExactly(0, riff, sizeof riff) || std::memcmp(riff, "RIFF", kTagBytes) != 0 ||
        std::memcmp(riff + 8, "WAVE", kTagBytes) != 0) {
        info.message = "Not a WAV file: it does not begin with a RIFF/WAVE header.";
        return false;
    }

    TagPositions tags;
    if (!scanForTags(file, tags, info.message))
        return false;

    unsigned char format[kExtensibleChunkBytes] = {};
    unsigned char data[kDataHeaderBytes];
    if (!file.readExactly(tags.format, format, kFormatChunkBytes) || !file.readExactly(tags.data, data, sizeof data)) {
        info.message = "The WAV file ends inside its \"fmt \" or \"data\" chunk header.";
        return false;
    }

    std::memcpy(info.riffId, riff, 4);
    info.riffSize = le32(riff + 4);
    std::memcpy(info.waveId, riff + 8, 4);

    std::memcpy(info.fmtId, format, 4);
    info.fmtSize = le32(format + 4);
    info.formatTag = le16(format + 8);
    info.channels = le16(format + 10);
    info.sampleRate = le32(format + 12);
    info.byteRate = le32(format + 16);
    info.blockAlign = le16(format + 20);
    info.bitsPerSample = le16(format + 22);

    if (info.formatTag == kFormatExtensible) {
        // The extension: cbSize, valid bits, channel mask, then the
        // sub-format GUID. The valid bits and the mask do not matter here:
        // samples are left-justified in their container, and every channel
        // layout keeps its first two channels first.
        if (info.fmtSize + 8 < std::uint32_t(kExtensibleChunkBytes) || !file.readExactly(tags.format, format, sizeof format)) {
            info.message = "The WAV file's extensible format chunk is cut short.";
            return false;
        }
        const unsigned char* guid = format + 32;
        const std::uint16_t sub = le16(guid);
        if (std::memcmp(guid + 2, kGuidTail, sizeof kGuidTail) != 0 || (sub != kFormatPcm && sub != kFormatFloat)) {
            const char* name = std::memcmp(guid + 2, kGuidTail, sizeof kGuidTail) == 0 ? formatName(sub) : nullptr;
            info.message = name != nullptr
                               ? formatted("An extensible WAV file of sub-format %s (0x%04X); %s.", name, unsigned(sub),
                                           WavReader::kAccepted)
                               : formatted("An extensible WAV file of an unknown sub-format; %s.", WavReader::kAccepted);
            return false;
        }
        info.subFormat = sub;
    }

    std::memcpy(info.dataId, data, 4);
    info.dataSize = le32(data + 4);
    dataStart = tags.data + kDataHeaderBytes;
    return true;
}

// The encoding of the samples, or a message naming what the file is.
bool encodingOf(WavInfo& info, Encoding& e)
{
    const std::uint16_t tag = info.formatTag == kFormatExtensible ? info.subFormat : info.formatTag;
    const char* header = info.formatTag == kFormatExtensible ? "An extensible" : "A";
    if (tag != kFormatPcm && tag != kFormatFloat) {
        const char* name = formatName(tag);
        info.message = name != nullptr
                           ? formatted("A WAV file of format %s (0x%04X); %s.", name, unsigned(tag), WavReader::kAccepted)
                           : formatted("A WAV file of unknown format 0x%04X; %s.", unsigned(tag), WavReader::kAccepted);
        return false;
    }
    const int bits = info.bitsPerSample;
    // 16- and 24-bit data are integers whatever the tag says; float needs 32 or 64 bits.
    const bool integer = bits == 8 || bits == 16 || bits == 24 || (bits == 32 && tag == kFormatPcm);
    const bool real = tag == kFormatFloat && (bits == 32 || bits == 64);
    if (!integer && !real) {
        info.message = formatted("%s WAV file of %d-bit %s samples; %s.", header, bits,
                                 tag == kFormatFloat ? "float" : "PCM", WavReader::kAccepted);
        return false;
    }
    e.bytes = bits / 8;
    e.isFloat = real;
    return true;
}

// Converts the stored frames. Frame f, channel c is sample f * channels + c
// of the data, each bitsPerSample / 8 bytes; a data chunk that ends early
// (or a file cut short) leaves the missing samples at 0. Fails on a sample
// that is not a finite number or lies beyond the sane-level bound.
bool readSamples(InputFile& file, std::int64_t dataStart, Encoding e, WavInfo& info)
{
    const std::int64_t stride = std::int64_t(info.channels) * e.bytes;
    const std::size_t wanted = std::size_t(info.storedChannels * e.bytes);
    // Wide files are read frame by frame so that skipped channels cost no reading.
    const std::size_t refill = stride <= std::int64_t(kWindowBytes / 2) ? kWindowBytes : wanted;

    unsigned char window[kWindowBytes];
    std::int64_t windowStart = 0; // file offset of window[0]
    std::int64_t windowEnd = 0;   // file offset one past the last valid byte
    double* out = info.samples.data();
    double largest = 0.0;         // largest magnitude met
    for (std::int64_t f = 0; f < info.storedFrames; ++f, out += info.storedChannels) {
        const std::int64_t offset = dataStart + f * stride;
        if (offset < windowStart || offset + std::int64_t(wanted) > windowEnd) {
            windowStart = offset;
            windowEnd = offset + std::int64_t(file.readAt(offset, window, refill));
            if (windowEnd == windowStart)
                break;
        }
        const std::int64_t available = windowEnd - offset;
        const unsigned char* p = window + (offset - windowStart);
        for (int c = 0; c < info.storedChannels && (c + 1) * e.bytes <= available; ++c) {
            const double x = decodeSample(p + c * e.bytes, e);
            if (!std::isfinite(x)) {
                info.message = formatted("The response holds a sample that is not a finite number (frame %lld); "
                                         "it is not a sound file of sane level.",
                                         static_cast<long long>(f));
                return false;
            }
            largest = std::max(largest, std::fabs(x));
            out[c] = x;
        }
    }
    if (largest > WavReader::kLevelLimit) {
        info.message = formatted("The response reaches %+.1f dBFS, beyond the %+.0f dBFS a response may have; "
                                 "it is not a sound file of sane level.",
                                 20.0 * std::log10(largest), WavReader::kLevelLimitDb);
        return false;
    }
    return true;
}

bool readWavUnchecked(const char* path, WavInfo& info, const FrameBudget& budget)
{
    if (path == nullptr) {
        info.message = "No file was named.";
        return false;
    }
    InputFile file(path);
    if (file.size() == 0) {
        info.message = file.isOpen() ? "The file is empty." : "The file cannot be opened.";
        return false;
    }
    std::int64_t dataStart = 0;
    if (!readHeaders(file, info, dataStart))
        return false;

    Encoding encoding;
    if (!encodingOf(info, encoding))
        return false;
    if (info.channels == 0) {
        info.message = "The WAV file declares no channels.";
        return false;
    }
    if (info.blockAlign == 0) { // the frame count would divide by zero
        info.message = "The WAV file declares frames of 0 bytes (block align 0).";
        return false;
    }
    if (info.sampleRate < WavReader::kMinRate || info.sampleRate > WavReader::kMaxRate) {
        info.message = formatted("The WAV file declares a sample rate of %u Hz; accepted are %u to %u Hz.",
                                 unsigned(info.sampleRate), unsigned(WavReader::kMinRate), unsigned(WavReader::kMaxRate));
        return false;
    }

    info.frameCount = std::int64_t(info.dataSize / info.blockAlign);
    info.sampleCount = info.frameCount * info.channels;
    if (info.sampleCount == 0) {
        info.message = "The WAV file holds no samples.";
        return false;
    }

    info.storedChannels = std::min<int>(info.channels, 2);
    info.storedFrames = std::min(info.frameCount, budget.framesAt(info.sampleRate));
    info.samples.assign(std::size_t(info.storedFrames * info.storedChannels), 0.0);
    if (!readSamples(file, dataStart, encoding, info))
        return false;
    if (info.channels > 2)
        info.message = formatted("The file has %u channels; the first two are used.", unsigned(info.channels));
    return true;
}

} // namespace

std::int64_t FrameBudget::framesAt(std::uint32_t fileRate) const
{
    const std::int64_t limit = std::max<std::int64_t>(frames, 0);
    if (rate <= 0.0 || fileRate == 0 || double(fileRate) == rate)
        return limit;
    const double ratio = double(fileRate) / rate;
    const double slower = std::min(double(fileRate), rate);
    return std::int64_t(std::ceil(double(limit) * ratio + std::max(margin, 0.0) * double(fileRate) / slower));
}

bool readWav(const char* path, WavInfo& info, const FrameBudget& budget)
{
    info.loaded = false;
    info.samples.clear();
    info.sampleCount = info.frameCount = info.storedFrames = 0;
    info.storedChannels = 0;
    info.subFormat = 0;
    bool ok = false;
    try {
        info.message.clear();
        ok = readWavUnchecked(path, info, budget);
    } catch (...) {
        // Only allocation can throw here (a caller that did not reserve);
        // the file is then treated as unusable.
        ok = false;
        try {
            info.message = "Not enough memory to read the file.";
        } catch (...) {
        }
    }
    if (!ok) {
        info.samples.clear();
        info.sampleCount = info.frameCount = info.storedFrames = 0;
        info.storedChannels = 0;
        return false;
    }
    info.loaded = true;
    return true;
}
