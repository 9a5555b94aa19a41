#include "plugin/StateChunk.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Ends a string that fills all `size` bytes of its field with a zero at the
// last character boundary that leaves room for it; an ended string is kept.
void endInside(char* field, std::size_t size)
{
    if (std::memchr(field, '\0', size) == nullptr)
        field[text::boundaryAtOrBefore(std::string_view(field, size), size - 1)] = '\0';
}

} // namespace

void StateChunk::sanitize(ProgramRecord& incoming, const ProgramRecord& previous)
{
    // Only bytes that are wrong change, so a chunk this plug-in wrote comes
    // back byte for byte. The header becomes the current format's.
    std::memcpy(incoming.magic, kProgramMagic, sizeof incoming.magic);
    incoming.version = kFormatVersion;
    // A name keeps at most 24 bytes and a path at most 259: each string ends
    // inside its field from here on, whatever the bytes were, cut between
    // two UTF-8 characters.
    endInside(incoming.name, ProgramRecord::kMaxNameLength + 1);
    endInside(incoming.irPath, ProgramRecord::kPathSize);
    for (int i = 0; i < param::Count; ++i) {
        const float v = incoming.params[i];
        if (!std::isfinite(v))
            incoming.params[i] = previous.params[i];
        else
            incoming.params[i] = std::clamp(v, 0.0f, 1.0f);
    }
}

bool StateChunk::restoreProgram(const void* data, int size, ProgramRecord& program)
{
    if (data == nullptr || size != kProgramSize)
        return false;
    ProgramRecord incoming;
    std::memcpy(&incoming, data, sizeof incoming);
    sanitize(incoming, program);
    program = incoming;
    return true;
}

bool StateChunk::restoreBank(const void* data, int size, BankImage& bank)
{
    if (data == nullptr || size != kBankSize)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int k = 0; k < BankImage::kPrograms; ++k) {
        ProgramRecord incoming;
        std::memcpy(&incoming, bytes + offsetof(BankImage, programs) + std::size_t(k) * sizeof(ProgramRecord), sizeof incoming);
        sanitize(incoming, bank.programs[k]);
        bank.programs[k] = incoming;
    }
    std::memcpy(bank.magic, kBankMagic, sizeof bank.magic);
    bank.version = kFormatVersion;
    return true;
}
