#include "plugin/FileCommands.h"

#include <algorithm>
#include <cstring>

#include "cabinet/ResponseResampler.h"
#include "cabinet/UserResponseEngine.h"
#include "cabinet/WavReader.h"
#include "plugin/Doxaro.h"
#include "plugin/PresetFiles.h"

namespace {

// The probe of a response path: as many file frames as a load at 22.05 kHz
// would read (more than at any higher host rate), with the converter's margin.
constexpr double kProbeRate = 22050.0;
constexpr double kProbeMargin = ResponseResampler::kMarginPeriods;

filecmd::FileReply reply(PresetFiles::Result result)
{
    switch (result) {
    case PresetFiles::Result::Done:
        return filecmd::Done;
    case PresetFiles::Result::NotOpened:
        return filecmd::NotOpened;
    case PresetFiles::Result::Rejected:
        return filecmd::Rejected;
    }
    return filecmd::Rejected;
}

} // namespace

filecmd::FileReply FileCommands::run(std::int64_t command, void* argument)
{
    if (command == filecmd::LastMessage)
        return copyMessage(static_cast<char*>(argument));
    if (command == filecmd::ResponseProblem)
        return copyResponseProblem(static_cast<char*>(argument));
    if (command == filecmd::WaitForSettings) {
        plugin_.waitForSettings();
        return filecmd::Done;
    }
    {
        std::lock_guard<std::mutex> lock(messageLock);
        message.clear();
    }
    const char* path = static_cast<const char*>(argument);
    PresetFiles files(plugin_, *this);
    switch (command) {
    case filecmd::LoadPreset:
        return reply(files.loadPreset(path));
    case filecmd::LoadBank:
        return reply(files.loadBank(path));
    case filecmd::SavePreset:
        return reply(files.savePreset(path));
    case filecmd::SaveBank:
        return reply(files.saveBank(path));
    case filecmd::SetResponsePath:
        return setResponsePath(path);
    default:
        return filecmd::Unsupported;
    }
}

void FileCommands::show(const char* text)
{
    std::lock_guard<std::mutex> lock(messageLock);
    message = text != nullptr ? text : "";
}

// The editor's "Load" command with a path the host chose. The file is loaded
// as the editor loads it, so that a host learns of a response that cannot be
// used, with the engine's own reason; the program then keeps its previous
// path (a refused command changes nothing). The editor itself keeps the path
// of a file it cannot use and shows it as not loaded.
filecmd::FileReply FileCommands::setResponsePath(const char* path)
{
    const bool none = path == nullptr || path[0] == '\0' || std::strcmp(path, kNoResponsePath) == 0;
    if (none)
        return plugin_.setResponsePath(kNoResponsePath) ? filecmd::Done : filecmd::Rejected;
    if (std::strlen(path) > std::size_t(ProgramRecord::kPathSize - 1)) {
        show("Error! Cannot use the impulse response, its path is longer than 259 characters.");
        return filecmd::Rejected;
    }
    // A file the reader refuses is turned away before the program changes,
    // so the response that plays now is not interrupted. The probe reads as
    // much of the file as a load at any common host rate uses.
    {
        WavInfo probe;
        if (!readWav(path, probe, FrameBudget(UserResponseEngine::kLargeLength, kProbeRate, kProbeMargin))) {
            show(probe.message.c_str());
            return filecmd::Rejected;
        }
    }
    // What only loading shows (a response too short to convert) puts the
    // previous path back.
    const ProgramRecord before = plugin_.programRecord(plugin_.getProgram());
    if (!plugin_.setResponsePath(path))
        return filecmd::Rejected;
    // setResponsePath() returns once the file has been read.
    const UserResponseEngine& engine = plugin_.userResponseEngine();
    if (engine.hasResponse())
        return filecmd::Done;
    const std::string why = engine.lastProblem();
    plugin_.restoreResponsePath(before);
    show(why.c_str());
    return filecmd::Rejected;
}

filecmd::FileReply FileCommands::copyResponseProblem(char* buffer)
{
    if (buffer == nullptr)
        return filecmd::NotOpened;
    plugin_.waitForSettings();
    const std::string problem = plugin_.userResponseEngine().lastProblem();
    const std::size_t length = std::min(problem.size(), std::size_t(filecmd::kFileMessageSize - 1));
    std::memcpy(buffer, problem.data(), length);
    buffer[length] = '\0';
    return problem.empty() ? filecmd::NotOpened : filecmd::Done;
}

filecmd::FileReply FileCommands::copyMessage(char* buffer)
{
    if (buffer == nullptr)
        return filecmd::NotOpened;
    std::lock_guard<std::mutex> lock(messageLock);
    if (message.empty()) {
        buffer[0] = '\0';
        return filecmd::NotOpened;
    }
    const std::size_t length = std::min(message.size(), std::size_t(filecmd::kFileMessageSize - 1));
    std::memcpy(buffer, message.data(), length);
    buffer[length] = '\0';
    return filecmd::Done;
}
