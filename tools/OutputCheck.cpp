/*
 * Checks output destinations before any audio is rendered. checkOutputFile() first asks
 * canWriteAudioFormat() about the container, then rejects a path that is a folder, checks that the
 * containing folder exists, is a folder and may be written, and rejects an existing file that is
 * not regular. checkBatchOutputs() checks the output folder, then derives each input's output with
 * batchOutputPath(), rejecting repeated output names and any output that is the same file as an
 * input. createOutputFolder() has to run first, since checkBatchOutputs() fails on a missing
 * folder. Each failure fills error and answers false.
 */
#include "tools/OutputCheck.h"
#include "text/Utf8Path.h"

#include <filesystem>
#include <set>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace host {

namespace {

namespace fs = std::filesystem;

bool folderIsWritable(const fs::path& folder)
{
#ifdef _WIN32
    // Mode 2 asks _waccess about write permission, just as W_OK does for access() on POSIX.
    return _waccess(folder.c_str(), 2) == 0;
#else
    return access(folder.c_str(), W_OK) == 0;
#endif
}

// The folder exists, is a folder, and may be written; `what` names it in the error.
bool checkFolder(const fs::path& folder, const std::string& what, std::string& error)
{
    // ec keeps filesystem errors from throwing; a failed query makes exists() false, which is then
    // reported as a missing folder.
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        error = what + " '" + text::utf8FromPath(folder) + "' does not exist";
        return false;
    }
    if (!fs::is_directory(folder, ec)) {
        error = what + " '" + text::utf8FromPath(folder) + "' is not a folder";
        return false;
    }
    if (!folderIsWritable(folder)) {
        error = what + " '" + text::utf8FromPath(folder) + "' cannot be written";
        return false;
    }
    return true;
}

} // namespace

std::string batchOutputPath(const std::string& input, const std::string& outDir)
{
    // Only the input's last path component is kept, so "a/x.wav" and "b/x.wav" give the same
    // output, which checkBatchOutputs() catches.
    return text::utf8FromPath(text::pathFromUtf8(outDir) / text::pathFromUtf8(input).filename());
}

bool createOutputFolder(const std::string& outDir, std::string& error)
{
    std::error_code ec;
    // Anything already at the path counts as success, even a regular file; checkFolder() reports
    // that later.
    if (fs::exists(fs::path(outDir), ec))
        return true;
    fs::create_directories(fs::path(outDir), ec);
    if (ec) {
        error = "cannot create the output folder '" + outDir + "': " + ec.message();
        return false;
    }
    return true;
}

bool checkOutputFile(const std::string& path, int channels, double sampleRate, SampleEncoding encoding,
                     std::string& error)
{
    if (!canWriteAudioFormat(path, channels, sampleRate, encoding, error))
        return false;
    const fs::path file = text::pathFromUtf8(path);
    std::error_code ec;
    if (fs::is_directory(file, ec)) {
        error = "cannot write '" + path + "': it is a folder";
        return false;
    }
    // A bare file name is checked against the current folder.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!checkFolder(folder, "cannot write '" + path + "': the folder", error))
        return false;
    // A file that does not exist yet passes; an existing one must be a regular file.
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) {
        error = "cannot write '" + path + "': it is not a regular file";
        return false;
    }
    return true;
}

bool checkBatchOutputs(const std::vector<std::string>& inputs, const std::string& outDir, int channels,
                       double sampleRate, SampleEncoding encoding, std::string& error)
{
    if (!checkFolder(text::pathFromUtf8(outDir), "output folder", error))
        return false;
    std::set<std::string> names;
    for (const std::string& input : inputs) {
        const std::string output = batchOutputPath(input, outDir);
        // An input such as "dir/" has an empty file name and would yield the folder itself as its
        // output.
        if (text::pathFromUtf8(input).filename().empty()) {
            error = "'" + input + "' names no file";
            return false;
        }
        // insert() answers false in .second when another input already gave this file name.
        if (!names.insert(text::utf8FromPath(text::pathFromUtf8(output).filename())).second) {
            error = "two inputs would both be written to '" + output + "'";
            return false;
        }
        if (!checkOutputFile(output, channels, sampleRate, encoding, error))
            return false;
        // With an error_code, equivalent() answers false when a path does not exist yet, so only
        // outputs that already exist can match an input.
        for (const std::string& other : inputs) {
            std::error_code ec;
            if (fs::equivalent(text::pathFromUtf8(output), text::pathFromUtf8(other), ec)) {
                error = "'" + output + "' would overwrite the input '" + other + "'";
                return false;
            }
        }
    }
    return true;
}

} // namespace host
