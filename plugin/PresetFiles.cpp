/*
 * Reads and writes preset files (one program) and bank files (every program) for the plug-in.
 * Saving builds a file record with fileRecord from the stored program, takes the preset's name
 * from the file's name and its values from the host-visible parameters, then writes the whole
 * file. Loading reads at most one record or bank image from the start of the file and checks it
 * with PresetFileFormat. A broken or newer file is rejected with a message through messages_. An
 * accepted file is applied through the host's automation and ends with a display update.
 */
#include "plugin/PresetFiles.h"

#include <cstring>
#include <fstream>
#include <memory>

#include "plugin/Doxaro.h"
#include "plugin/PresetFileFormat.h"
#include "plugin/UserMessages.h"
#include "text/Utf8.h"
#include "text/Utf8Path.h"

namespace {

// Reads up to `count` bytes from the start of the file; answers the number read.
std::size_t readFront(std::ifstream& file, void* destination, std::size_t count)
{
    // Clears any earlier end-of-file or fail state first, since seekg does nothing on a failed
    // stream.
    file.clear();
    file.seekg(0);
    file.read(static_cast<char*>(destination), std::streamsize(count));
    // A file shorter than count still answers the bytes it held; PresetFileFormat then rejects the
    // short read as Broken.
    const std::streamsize got = file.gcount();
    return got > 0 ? std::size_t(got) : 0;
}

// Writes `count` bytes, replacing the file; false when it cannot be opened or written.
bool writeWhole(const char* path, const void* data, std::size_t count)
{
    std::ofstream file(text::pathFromUtf8(path), std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(static_cast<const char*>(data), std::streamsize(count));
    file.close();
    // close() flushes, so a failure while flushing also shows here as false.
    return !file.fail();
}

} // namespace

// Takes the text after the last '/' or '\\' and before the last dot, then cuts it to 24 bytes; for
// example "dir\\Clean.v2.fxp" gives "Clean.v2". Unused bytes of name stay zero.
void PresetFiles::nameFromPath(const char* path, char (&name)[ProgramRecord::kNameSize])
{
    std::memset(name, 0, sizeof name);
    if (path == nullptr)
        return;
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    std::size_t length = std::strlen(base);
    // A base with no dot keeps its full length; ".fxp" gives an empty name.
    if (const char* dot = std::strrchr(base, '.'))
        length = std::size_t(dot - base);
    // At most 24 bytes, cut between two UTF-8 characters.
    length = text::boundaryAtOrBefore(std::string_view(base, length), ProgramRecord::kMaxNameLength);
    std::memcpy(name, base, length);
}

void PresetFiles::fileRecord(const ProgramRecord& source, ProgramRecord& record)
{
    // Zeroing first means every byte not copied below is zero in the file, the response path
    // included.
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.magic, kProgramMagic, sizeof record.magic);
    record.version = kFormatVersion;
    std::size_t length = 0;
    // Stops at the name's ending zero or after 24 bytes, whichever comes first.
    while (length < std::size_t(ProgramRecord::kMaxNameLength) && source.name[length] != '\0')
        ++length;
    std::memcpy(record.name, source.name, length);
    std::memcpy(record.params, source.params, sizeof record.params);
    record.panelFlag = source.panelFlag;
    record.meterFlag = source.meterFlag;
}

PresetFiles::Result PresetFiles::savePreset(const char* path)
{
    if (path == nullptr)
        return Result::NotOpened;
    char name[ProgramRecord::kNameSize];
    nameFromPath(path, name);

    // The stored program supplies the flags; its name and values are replaced below.
    const ProgramRecord current = plugin_.programRecord(plugin_.getProgram());
    ProgramRecord record;
    fileRecord(current, record);
    std::memcpy(record.name, name, sizeof record.name);
    // The values the engine runs, as the host reads them.
    for (int i = 0; i < param::Count; ++i)
        record.params[i] = plugin_.getParameter(i);

    // The program takes the file's name only once the file holds it.
    if (!writeWhole(path, &record, sizeof record))
        return Result::NotOpened;
    plugin_.setProgramName(name);
    plugin_.updateDisplay();
    return Result::Done;
}

PresetFiles::Result PresetFiles::loadPreset(const char* path)
{
    if (path == nullptr)
        return Result::NotOpened;
    std::ifstream file(text::pathFromUtf8(path), std::ios::binary);
    if (!file)
        return Result::NotOpened;

    // May be filled only partly; got says how much, and readPreset checks it.
    unsigned char bytes[sizeof(ProgramRecord)];
    const std::size_t got = readFront(file, bytes, sizeof bytes);
    file.close();
    ProgramRecord record;
    switch (PresetFileFormat::readPreset(bytes, got, record)) {
    case PresetFileFormat::Check::Broken:
        messages_.show(kPresetBroken);
        return Result::Rejected;
    case PresetFileFormat::Check::Newer:
        messages_.show(kPresetNewer);
        return Result::Rejected;
    case PresetFileFormat::Check::Valid:
        break;
    }

    char name[ProgramRecord::kMaxNameLength + 1];
    PresetFileFormat::presetName(record, name);
    // The name, values and flags are applied only once the check above passes, so a rejected file
    // changes nothing.
    plugin_.setProgramName(name);
    // Through the host's automation, so that it records the new values.
    for (int i = 0; i < param::Count; ++i)
        plugin_.setParameterAutomated(i, record.params[i]);
    plugin_.setProgramFlags(record.panelFlag, record.meterFlag);
    plugin_.updateDisplay();
    return Result::Done;
}

PresetFiles::Result PresetFiles::saveBank(const char* path)
{
    if (path == nullptr)
        return Result::NotOpened;
    // Zeroed whole so the header padding and each record's unused bytes are written as zeros.
    auto image = std::make_unique<BankImage>();
    std::memset(image.get(), 0, sizeof(BankImage));
    std::memcpy(image->magic, kBankMagic, sizeof image->magic);
    image->version = kFormatVersion;
    for (int k = 0; k < BankImage::kPrograms; ++k)
        fileRecord(plugin_.programRecord(k), image->programs[k]);
    // A failed open or write answers NotOpened; nothing in the plug-in changes on either outcome.
    return writeWhole(path, image.get(), sizeof(BankImage)) ? Result::Done : Result::NotOpened;
}

PresetFiles::Result PresetFiles::loadBank(const char* path)
{
    if (path == nullptr)
        return Result::NotOpened;
    std::ifstream file(text::pathFromUtf8(path), std::ios::binary);
    if (!file)
        return Result::NotOpened;

    // Room for one whole bank image; a shorter file reads fewer bytes.
    auto bytes = std::make_unique<unsigned char[]>(sizeof(BankImage));
    const std::size_t got = readFront(file, bytes.get(), sizeof(BankImage));
    file.close();
    auto image = std::make_unique<BankImage>();
    switch (PresetFileFormat::readBank(bytes.get(), got, *image)) {
    case PresetFileFormat::Check::Broken:
        messages_.show(kBankBroken);
        return Result::Rejected;
    case PresetFileFormat::Check::Newer:
        messages_.show(kBankNewer);
        return Result::Rejected;
    case PresetFileFormat::Check::Valid:
        break;
    }

    plugin_.replacePrograms(*image);

    // Re-apply the current program, telling the host of every value.
    const ProgramRecord current = plugin_.programRecord(plugin_.getProgram());
    for (int i = 0; i < param::Count; ++i)
        plugin_.setParameterAutomated(i, current.params[i]);
    plugin_.updateDisplay();
    return Result::Done;
}
