#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Converts a user impulse response from the rate it was recorded at to the
// host rate, so that it sounds at the same frequencies and lasts as long at
// every host rate. The conversion is libsoxr's very-high-quality setting
// (28-bit, linear phase: the response is not shifted in time), in double
// precision.
//
// Threads: the loading thread only. It allocates (libsoxr's filter tables,
// the output when it has no room); never call it from the audio thread.
class ResponseResampler {
public:
    // Input beyond the last kept output that the converter must see for the
    // kept frames to come out as from the whole response, in periods of the
    // slower of the two rates: more than half its filter (measured: the
    // difference from a whole-file conversion is below 1e-13 at 1000).
    static constexpr double kMarginPeriods = 1000.0;

    // Frames at `to` Hz that `frames` frames at `from` Hz last: round(frames * to / from).
    static std::int64_t convertedLength(std::int64_t frames, double from, double to);

    // Converts `frames` interleaved frames of `channels` (1 or 2) channels
    // from `from` Hz to `to` Hz into `out` (resized to the frames written
    // times `channels`). Writes the first min(`length`, `maxFrames`) frames,
    // `length` being the converted length of the whole response (the input
    // may be only its beginning, see kMarginPeriods). Returns the frames
    // written; on failure 0 and `problem` says why. Does not throw.
    static std::int64_t convert(const double* in, std::int64_t frames, int channels, double from, double to,
                                std::int64_t length, std::int64_t maxFrames, std::vector<double>& out,
                                std::string& problem);
};
