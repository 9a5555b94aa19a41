#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What readWav() learns from a RIFF/WAVE file: the headers as they stand in
// the file (decoded to host byte order) and the samples converted to double.
// Integer PCM maps to -1..1; float data is taken unscaled, so values beyond
// +-1 survive up to the sane-level bound (WavReader::kLevelLimit).
//
// The samples hold at most two channels: a file with more channels keeps the
// first two of every frame (and says so in `message`). Only the frames the
// caller asked for are held, so a header that claims gigabytes costs no memory.
struct WavInfo {
    // RIFF header (12 bytes at offset 0)
    char riffId[4] = {};           // "RIFF"
    std::uint32_t riffSize = 0;    // bytes after this field (not used)
    char waveId[4] = {};           // "WAVE"

    // Format chunk (24 bytes at the first "fmt " tag, 48 with the extensible header)
    char fmtId[4] = {};            // "fmt "
    std::uint32_t fmtSize = 0;     // chunk size (not used)
    std::uint16_t formatTag = 0;   // 1 = integer PCM, 3 = IEEE float, 0xFFFE = extensible
    std::uint16_t channels = 0;    // channels per frame in the file
    std::uint32_t sampleRate = 0;  // Hz, the rate the response was recorded at
    std::uint32_t byteRate = 0;    // bytes per second (not used)
    std::uint16_t blockAlign = 0;  // bytes per frame, as declared
    std::uint16_t bitsPerSample = 0; // container bits: 8, 16, 24 or 32 (PCM), 32 or 64 (float)
    std::uint16_t subFormat = 0;   // extensible header: 1 (PCM) or 3 (float) from its GUID; else 0

    // Data chunk header (8 bytes at the first "data" tag)
    char dataId[4] = {};           // "data"
    std::uint32_t dataSize = 0;    // declared bytes of sample data

    bool loaded = false;           // true when the samples below are valid
    std::int64_t sampleCount = 0;  // declared samples over all channels: (dataSize / blockAlign) * channels
    std::int64_t frameCount = 0;   // declared frames: dataSize / blockAlign
    int storedChannels = 0;        // channels held in `samples`: 1, or 2 for any wider file
    std::int64_t storedFrames = 0; // frames held in `samples`: min(frameCount, the caller's limit)
    std::vector<double> samples;   // storedFrames * storedChannels values, interleaved; declared samples
                                   // the file does not actually contain read as 0
    std::string message;           // why the file was refused, or a note on a file that loaded
                                   // (more than two channels); empty when there is nothing to say
};

// How many frames of a file readWav() converts and holds. `frames` frames
// when `rate` is 0 or the file's own rate; otherwise as many file frames as
// span the time of `frames` frames at `rate` Hz, plus `margin` periods of the
// slower of the two rates (room for a rate converter's filter to see past
// the cut).
struct FrameBudget {
    std::int64_t frames = 0; // frames wanted, at `rate`
    double rate = 0.0;       // Hz of `frames`; 0: the file's own rate
    double margin = 0.0;     // periods of the slower rate held beyond them when the rates differ

    FrameBudget(std::int64_t frameLimit) : frames(frameLimit) {} // NOLINT: a plain frame count converts
    FrameBudget(std::int64_t frameLimit, double atRate, double marginPeriods)
        : frames(frameLimit), rate(atRate), margin(marginPeriods)
    {
    }
    // Frames of a file at `fileRate` Hz that the budget allows (>= 0).
    std::int64_t framesAt(std::uint32_t fileRate) const;
};

// Limits and texts of the reader.
namespace WavReader {
// Bound on a sample's magnitude: +40 dBFS. No real response comes near it;
// beyond it the file is not a sound file of sane level and is refused.
constexpr double kLevelLimit = 100.0;
constexpr double kLevelLimitDb = 40.0;
// File sample rates that are accepted, Hz.
constexpr std::uint32_t kMinRate = 1000;
constexpr std::uint32_t kMaxRate = 768000;
// What the reader accepts, for the messages of refused files.
constexpr const char* kAccepted =
    "accepted are PCM of 8, 16, 24 or 32 bits and IEEE float of 32 or 64 bits, "
    "in the plain or the extensible header";
} // namespace WavReader

// Reads a RIFF/WAVE impulse-response file (the loading thread; the only I/O is
// reading the file). Integer PCM of 8 (unsigned), 16, 24 or 32 bits and IEEE
// float of 32 or 64 bits, in the plain format chunk or the extensible one
// (sub-format PCM or float, any channel mask), are understood. The "fmt " and
// "data" chunks are found by a byte scan for their tags rather than by
// following chunk sizes.
//
// At most `budget` frames are converted and held. If `samples` already has
// the capacity for them (an owner that reserves at construction), nothing is
// allocated but the message. On failure `loaded` is false, `samples` is
// empty and `message` says why. Never throws.
bool readWav(const char* path, WavInfo& info, const FrameBudget& budget);
