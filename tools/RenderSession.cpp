/*
 * Creates configured plug-in instances and renders audio files through them.
 * createConfiguredInstance opens an instance and applies state in a fixed order: chunk, bank,
 * program, preset, parameter settings, then impulse response. renderToFile streams blocks through
 * renderStream. Output goes straight to an AudioFileWriter, or into a SpoolFile when normalising,
 * trimming or overwriting the input needs the whole render first, and writeShaped then reads the
 * spool back. renderBatchFile handles one file of a batch with its own instance. Progress and
 * notes go through the shared ProgressDisplay.
 */
#include "tools/RenderSession.h"

#include "host/BlockRenderer.h"
#include "host/ProgramLookup.h"
#include "tools/PluginFileCommands.h"
#include "tools/SpoolFile.h"
#include "text/Utf8Path.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace host {

bool resolveProgram(const PluginInstance& plugin, const std::string& text, int& index, std::string& error)
{
    // A negative index is the lookup's failure, with its message already in error. The hint is
    // appended to that message.
    index = ProgramLookup(plugin.programNames()).find(text, error);
    if (index < 0) {
        error += " (see --list-programs)";
        return false;
    }
    return true;
}

std::unique_ptr<PluginInstance> createConfiguredInstance(const PluginLibrary& library, const RenderOptions& options,
                                                         const std::vector<char>& chunk, double sampleRate,
                                                         std::string& error)
{
    HostSettings settings;
    settings.tempo = options.tempo;
    settings.sampleRate = sampleRate;
    auto plugin = PluginInstance::create(library, settings, error);
    if (!plugin)
        return nullptr;

    // Opened, then given its rate and block size, before any state is applied.
    plugin->dispatch(vst::effOpen);
    plugin->setSampleRate(sampleRate);
    plugin->setBlockSize(options.blockSize);

    if (!options.chunkIn.empty()) {
        // The chunk buffer is consulted only when --chunk-in is set, and is sent only if the
        // plug-in advertises chunk support.
        if (!(plugin->effect().flags & vst::effFlagsProgramChunks)) {
            error = "the plug-in does not take state chunks";
            return nullptr;
        }
        if (!plugin->setChunk(chunk, options.singleProgramChunk)) {
            error = "the plug-in rejected the chunk in '" + options.chunkIn + "' (" + std::to_string(chunk.size()) +
                    " bytes" + (options.singleProgramChunk ? ", single program" : ", whole bank") + ")";
            return nullptr;
        }
    }
    // Each step may override the one before it. A preset loads into the program just selected, and
    // --set values win over the preset.
    if (!options.bankIn.empty() && !sendFileCommand(*plugin, filecmd::LoadBank, options.bankIn, error))
        return nullptr;
    if (options.program) {
        int index = 0;
        if (!resolveProgram(*plugin, *options.program, index, error))
            return nullptr;
        plugin->setProgram(index);
    }
    if (!options.presetIn.empty() && !sendFileCommand(*plugin, filecmd::LoadPreset, options.presetIn, error))
        return nullptr;
    for (const ParameterSetting& setting : options.settings) {
        // Settings apply in command-line order, so a repeated name keeps its last value. The first
        // unknown name discards the whole instance.
        const int index = plugin->findParameter(setting.name);
        if (index < 0) {
            error = "no parameter is named \"" + setting.name + "\" (see --list-params)";
            return nullptr;
        }
        plugin->setParameter(index, setting.value);
    }
    // Applied last, after program selection, so the impulse response goes to the program chosen
    // above.
    if (!options.responsePath.empty() &&
        !sendFileCommand(*plugin, filecmd::SetResponsePath, options.responsePath, error))
        return nullptr;
    return plugin;
}

namespace {

constexpr std::size_t kShapeBlockFrames = 8192; // frames per step of the passes over a spooled render

// Writes a spooled render, shaped as normalizePeak() and trimTail() shape a
// whole buffer when the options ask for it, with the same arithmetic. `peak` is the largest
// finite magnitude of the render.
bool writeShaped(SpoolFile& spool, int channels, double peak, const RenderOptions& options, AudioFileWriter& writer,
                 const std::string& name, ProgressDisplay& display, std::string& error)
{
    const auto width = static_cast<std::size_t>(channels);
    // Holds one step of interleaved frames, for example 16384 doubles for stereo.
    std::vector<double> block(kShapeBlockFrames * width);
    auto readBlock = [&](std::uint64_t start, std::size_t frames) {
        if (!spool.read(start, block.data(), frames)) {
            error = "cannot read back the render's temporary file";
            return false;
        }
        return true;
    };

    bool scale = false;
    double gain = 1.0;
    if (options.normalizeDb) {
        if (peak > 0.0) {
            // For --normalize -1 and a peak of 0.5, the gain is 10^(-0.05) / 0.5 ≈ 1.78. A peak of
            // 0 leaves the gain at 1 and only posts a note.
            gain = std::pow(10.0, *options.normalizeDb / 20.0) / peak;
            scale = true;
        } else {
            display.message("selvarine-render: note: " + name + ": the output is silent; nothing to normalise");
        }
    }

    // The frames kept: up to the last in which a channel reaches the threshold
    // after scaling (a non-finite sample is not silence), found from the end.
    std::uint64_t keep = spool.frames();
    if (options.trimTail) {
        // -90 dB gives a threshold of about 3.16e-5. Blocks are read backwards from the end, and
        // keep becomes a frame count once a loud frame is found. For example, if the last loud
        // frame is index 15000 of 20000, keep = 15001. If every frame is quiet, keep stays 0 and
        // nothing is written.
        const double threshold = std::pow(10.0, kTrimThresholdDb / 20.0);
        std::uint64_t end = spool.frames();
        keep = 0;
        while (end > 0 && keep == 0) {
            const auto frames = static_cast<std::size_t>(std::min<std::uint64_t>(kShapeBlockFrames, end));
            const std::uint64_t start = end - frames;
            if (!readBlock(start, frames))
                return false;
            // The break leaves only the channel loop. The keep == 0 tests end the frame loop and
            // the while loop.
            for (std::size_t f = frames; f > 0 && keep == 0; --f)
                for (std::size_t c = 0; c < width; ++c) {
                    double x = block[(f - 1) * width + c];
                    if (scale)
                        x *= gain;
                    // Written as a negated test so that NaN, which fails every comparison, counts
                    // as not silent.
                    if (!(std::fabs(x) < threshold)) {
                        keep = start + f;
                        break;
                    }
                }
            end = start;
        }
    }

    // The same gain is applied here as in the trim search, so the cut matches the written samples.
    // With keep = 15001, the steps are 8192 and 6809 frames.
    for (std::uint64_t start = 0; start < keep; start += kShapeBlockFrames) {
        const auto frames = static_cast<std::size_t>(std::min<std::uint64_t>(kShapeBlockFrames, keep - start));
        if (!readBlock(start, frames))
            return false;
        if (scale)
            for (std::size_t i = 0; i < frames * width; ++i)
                block[i] *= gain;
        if (!writer.write(block.data(), frames, error))
            return false;
    }
    return true;
}

} // namespace

bool renderToFile(PluginInstance& plugin, AudioFileReader& input, double sampleRate, const RenderOptions& options,
                  const std::string& output, const std::string& name, ProgressDisplay& display, std::string& error)
{
    const int outputs = plugin.numOutputs();
    if (outputs < 1) {
        error = "the plug-in has no audio outputs";
        return false;
    }
    const vst::AEffect& effect = plugin.effect();
    // The chosen mode needs both the advertised capability and a non-null process function.
    if (options.doublePrecision ? !plugin.canDouble() || !effect.processDoubleReplacing
                                : !plugin.canReplacing() || !effect.processReplacing) {
        error = options.doublePrecision ? "the plug-in cannot process 64-bit audio"
                                        : "the plug-in cannot process 32-bit audio in replacing mode";
        return false;
    }

    // The output goes straight into the file unless shaping it needs all of
    // it first, or the output replaces the input; then it waits in a
    // temporary file, not in memory, and the file is written at the end.
    std::error_code ignored;
    // The error_code overload reports a missing output file as an error and returns false, so a
    // new output counts as a different file.
    const bool replacesInput =
        std::filesystem::equivalent(text::pathFromUtf8(input.path()), text::pathFromUtf8(output), ignored);
    const bool shaped = options.normalizeDb || options.trimTail;
    const bool spooled = shaped || replacesInput;
    std::string note;
    AudioFileWriter writer;
    // When spooled, the writer is opened only after the input is closed, so an output that
    // replaces its input is not truncated while it is being read.
    if (!spooled && !writer.open(output, outputs, sampleRate, options.encoding, error, &note))
        return false;
    SpoolFile spool(outputs);
    if (spooled && !spool.open(error))
        return false;

    RenderSettings render;
    render.blockSizes = {options.blockSize};
    render.doublePrecision = options.doublePrecision;
    // For example, 2.5 s of tail at 48000 Hz gives 120000 frames.
    render.tailFrames = static_cast<std::size_t>(std::llround(options.tailSeconds * sampleRate));
    const auto inputFrames = static_cast<std::size_t>(input.frames());
    const double totalFrames = static_cast<double>(inputFrames + render.tailFrames);
    const int slot = display.begin(name, totalFrames / sampleRate);
    // A total of 0 is reported as complete.
    render.progress = [&](std::size_t done, std::size_t total) {
        display.update(slot, total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0);
    };

    const int inputChannels = input.channels();
    const auto inWidth = static_cast<std::size_t>(inputChannels);
    const auto outWidth = static_cast<std::size_t>(outputs);
    // One buffer serves both callbacks, sized for the wider side. Each callback grows it if
    // renderStream asks for more frames than it holds.
    std::vector<double> interleaved(static_cast<std::size_t>(std::max(options.blockSize, 1)) *
                                    std::max(inWidth, outWidth));
    bool readFailed = false;
    // De-interleaves the frames actually read, which are fewer than asked near the end of the
    // file. A read failure stops the render through the false return.
    const StreamInput fromFile = [&](std::vector<std::vector<double>>& block, std::size_t frames, std::size_t& got) {
        if (interleaved.size() < frames * inWidth)
            interleaved.resize(frames * inWidth);
        got = input.read(interleaved.data(), frames, readFailed);
        for (std::size_t f = 0; f < got; ++f)
            for (std::size_t c = 0; c < inWidth; ++c)
                block[c][f] = interleaved[f * inWidth + c];
        if (readFailed)
            error = "error while reading the input of " + name;
        return !readFailed;
    };

    std::size_t nonFinite = 0;
    double peak = 0.0;
    bool writeFailed = false;
    // The peak counts only finite samples, while NaN and infinity are tallied separately. Either
    // way, the sample is still passed on unchanged.
    const StreamOutput toFile = [&](const std::vector<std::vector<double>>& block, std::size_t frames) {
        if (interleaved.size() < frames * outWidth)
            interleaved.resize(frames * outWidth);
        // Local running values: the captured ones could alias the samples
        // written here, which would make every sample wait on the last.
        double blockPeak = peak;
        std::size_t blockNonFinite = 0;
        double* const out = interleaved.data();
        for (std::size_t c = 0; c < outWidth; ++c) {
            const double* const channel = block[c].data();
            for (std::size_t f = 0; f < frames; ++f) {
                const double x = channel[f];
                if (std::isfinite(x))
                    blockPeak = std::max(blockPeak, std::fabs(x));
                else
                    ++blockNonFinite;
                out[f * outWidth + c] = x;
            }
        }
        peak = blockPeak;
        nonFinite += blockNonFinite;
        // A spooled block waits on disk for writeShaped; otherwise it is written at once.
        if (spooled) {
            if (!spool.append(interleaved.data(), frames)) {
                error = "cannot write the render's temporary file (is the disk full?)";
                writeFailed = true;
            }
        } else if (!writer.write(interleaved.data(), frames, error)) {
            writeFailed = true;
        }
        return !writeFailed;
    };

    // Processing is on only around the render, and the instance is closed afterwards whether or
    // not the render succeeded.
    plugin.setMains(true);
    const bool rendered = renderStream(plugin, inputChannels, inputFrames, fromFile, toFile, render);
    plugin.setMains(false);
    plugin.close();

    // The warning is posted even when the render itself failed.
    if (nonFinite > 0)
        display.message("selvarine-render: warning: " + name + ": the plug-in produced " + std::to_string(nonFinite) +
                        " non-finite samples");

    // Closed before the writer opens, which matters when output and input are the same file.
    input.close();
    // Each step runs only if the ones before it succeeded, so writer.close is reached only on a
    // full success.
    const bool written =
        rendered &&
        (!spooled || (writer.open(output, outputs, sampleRate, options.encoding, error, &note) &&
                      writeShaped(spool, outputs, peak, options, writer, name, display, error))) &&
        writer.close(error);
    display.finish(slot, written);
    if (!written)
        return false;
    // The writer's note is shown only after a successful write.
    if (!note.empty())
        display.message("selvarine-render: note: " + name + ": " + note);
    return true;
}

// Each batch file gets its own reader and its own plug-in instance, configured from the same
// options and chunk. Files of more than two channels are refused before any instance is made.
bool renderBatchFile(const PluginLibrary& library, const RenderOptions& options, const std::vector<char>& chunk,
                     const std::string& input, const std::string& output, ProgressDisplay& display,
                     std::string& error)
{
    AudioFileReader audio;
    if (!audio.open(input, error))
        return false;
    if (audio.channels() > 2) {
        error = "'" + input + "' has " + std::to_string(audio.channels()) +
                " channels; only mono and stereo files can be processed";
        return false;
    }
    // The --rate value wins, and no resampling is done, so a file at 44100 Hz processed with
    // --rate 48000 plays faster.
    const double sampleRate = options.sampleRate.value_or(audio.sampleRate());
    auto plugin = createConfiguredInstance(library, options, chunk, sampleRate, error);
    if (!plugin)
        return false;
    // The progress line is labelled with the input's file name only, without its folders.
    return renderToFile(*plugin, audio, sampleRate, options, output, text::utf8FromPath(text::pathFromUtf8(input).filename()),
                        display, error);
}

} // namespace host
