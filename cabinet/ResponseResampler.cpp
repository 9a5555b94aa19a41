/*
 * Converts interleaved response frames from one rate to another with libsoxr and reports failures
 * as text, not exceptions. convertedLength gives the whole response's length at the new rate;
 * convert writes the first min(length, maxFrames) frames of it into a zeroed buffer, feeding all
 * the input and then flushing the converter.
 */
#include "cabinet/ResponseResampler.h"

#include <algorithm>
#include <cmath>

#include <soxr.h>

std::int64_t ResponseResampler::convertedLength(std::int64_t frames, double from, double to)
{
    // The negated comparisons also reject NaN rates. Example: 1000 frames from 44100 Hz to 48000
    // Hz give round(1088.44) = 1088.
    if (frames <= 0 || !(from > 0.0) || !(to > 0.0))
        return 0;
    return std::int64_t(std::llround(double(frames) * to / from));
}

std::int64_t ResponseResampler::convert(const double* in, std::int64_t frames, int channels, double from, double to,
                                        std::int64_t length, std::int64_t maxFrames, std::vector<double>& out,
                                        std::string& problem)
{
    try {
        out.clear();
        const std::int64_t wanted = std::min(length, maxFrames);
        if (wanted <= 0 || frames <= 0 || channels < 1 || channels > 2)
            return 0;
        // Sized once to the wanted frames, so soxr_process writes straight into it and the loop
        // never grows it.
        out.assign(std::size_t(wanted * channels), 0.0);

        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, SOXR_LINEAR_PHASE);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1); // on this thread only
        soxr_error_t error = nullptr;
        const soxr_t converter = soxr_create(from, to, unsigned(channels), &error, &io, &quality, &runtime);
        // The whole input, then the end of input (a null input) until the
        // converter has nothing more or the wanted frames are there.
        std::size_t used = 0;
        std::size_t written = 0;
        bool ending = false;
        // Also stops at once when soxr_create failed, since it then sets error.
        while (error == nullptr && written < std::size_t(wanted)) {
            const bool feeding = used < std::size_t(frames);
            std::size_t taken = 0;
            std::size_t given = 0;
            error = soxr_process(converter, feeding ? in + used * std::size_t(channels) : nullptr,
                                 feeding ? std::size_t(frames) - used : 0, &taken,
                                 out.data() + written * std::size_t(channels), std::size_t(wanted) - written, &given);
            used += taken;
            written += given;
            // ending is set once all the input is taken, so the first flush call that yields
            // nothing ends the loop, while a flush that still yields frames continues it.
            if (!feeding && given == 0 && ending)
                break;
            ending = !feeding || used >= std::size_t(frames);
        }
        if (converter != nullptr)
            soxr_delete(converter);
        if (error != nullptr) {
            problem = std::string("The response could not be converted to the host rate: ") + error + ".";
            out.clear();
            return 0;
        }
        // Frames the converter did not deliver stay silent, as the end of a
        // file that ends early does.
        return wanted;
    } catch (...) {
        out.clear();
        // Assigning the message can itself throw; swallowing that keeps convert from throwing.
        try {
            problem = "Not enough memory to convert the response to the host rate.";
        } catch (...) {
        }
        return 0;
    }
}
