/*
 * Carries file commands to the plug-in through effVendorSpecific dispatch calls, with
 * filecmd::kFileCommandTag as index, the command as value and a NUL-terminated buffer as pointer.
 * The reply code decides the error text. On Rejected, a second call with LastMessage fetches the
 * plug-in's own message into a kFileMessageSize buffer. responseProblem() makes the same kind of
 * buffer exchange with ResponseProblem.
 */
#include "tools/PluginFileCommands.h"

#include <vector>

namespace host {

namespace {

// Returns a verb phrase that completes "cannot ... 'path'". LastMessage and ResponseProblem carry
// no user path, so they fall through to the general phrase.
const char* describe(filecmd::FileCommand command)
{
    switch (command) {
    case filecmd::LoadPreset:
        return "load the preset";
    case filecmd::LoadBank:
        return "load the bank";
    case filecmd::SavePreset:
        return "save the preset";
    case filecmd::SaveBank:
        return "save the bank";
    case filecmd::SetResponsePath:
        return "load the impulse response";
    case filecmd::WaitForSettings:
        return "wait for the settings with";
    case filecmd::LastMessage:
    case filecmd::ResponseProblem:
        break;
    }
    return "run a file command with";
}

} // namespace

bool sendFileCommand(const PluginInstance& plugin, filecmd::FileCommand command, const std::string& path,
                     std::string& error)
{
    // A NUL-terminated character copy of the path, passed as the pointer argument.
    std::vector<char> argument(path.begin(), path.end());
    argument.push_back('\0');
    const auto reply = plugin.dispatch(vst::effVendorSpecific, filecmd::kFileCommandTag, command, argument.data());
    const std::string what = std::string("cannot ") + describe(command) + " '" + path + "'";
    switch (reply) {
    case filecmd::Done:
        return true;
    case filecmd::NotOpened:
        error = what + ((command == filecmd::SavePreset || command == filecmd::SaveBank)
                            ? ": the file cannot be written"
                            : ": the file cannot be opened");
        return false;
    case filecmd::Rejected: {
        std::vector<char> message(filecmd::kFileMessageSize, '\0');
        plugin.dispatch(vst::effVendorSpecific, filecmd::kFileCommandTag, filecmd::LastMessage, message.data());
        // The last byte is forced to '\0', so the text ends inside the buffer even if the plug-in
        // filled all of it.
        message.back() = '\0';
        error = message[0] != '\0' ? what + ": the plug-in says: " + std::string(message.data())
                                   : what + ": the plug-in refused it";
        return false;
    }
    // Any reply other than the three codes above is read as the plug-in not knowing file commands.
    default:
        error = what + ": the plug-in has no file commands";
        return false;
    }
}

std::string responseProblem(const PluginInstance& plugin)
{
    std::vector<char> message(filecmd::kFileMessageSize, '\0');
    const auto reply =
        plugin.dispatch(vst::effVendorSpecific, filecmd::kFileCommandTag, filecmd::ResponseProblem, message.data());
    message.back() = '\0';
    // Any reply other than Done gives an empty string, the same as having nothing to report.
    return reply == filecmd::Done ? std::string(message.data()) : std::string();
}

} // namespace host
