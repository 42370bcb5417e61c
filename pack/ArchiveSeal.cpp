/*
 * Binds an archive to the program in front of it by a SHA-256 digest kept in a marked slot of that
 * program. Sealing finds the single slot, checks that it is empty, fills in the digest and an
 * optional name, and computes the PE checksum last. Checking finds the slot the same way and
 * compares its digest with a fresh one. The slot is searched only before the archive's start, so
 * filling it does not change the bytes the digest covers.
 */
#include "pack/ArchiveSeal.h"

#include "pack/Sha256.h"

#include <algorithm>
#include <cstring>

namespace {

// The marker in two halves, so that no program holding this code carries
// the whole marker: only the starter's slot does. Its last character is the
// slot's version: 2 has the room for a name behind the digest.
const char kMarkerHead[] = "ONE-FILE";
const char kMarkerTail[] = " SEAL v";

// Compares 8 + 7 characters and the version digit, 16 bytes in all; the caller must have that many
// readable at p.
bool IsMarker(const unsigned char* p)
{
    return std::memcmp(p, kMarkerHead, 8) == 0 && std::memcmp(p + 8, kMarkerTail, 7) == 0 &&
           (p[15] == '1' || p[15] == '2');
}

bool HasNameRoom(const unsigned char* slot)
{
    return slot[kSealMarkerSize - 1] == '2';
}

// Reads little-endian, without a bounds check; each byte is widened before the shift so that the
// top one cannot overflow an int.
uint32_t U32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

bool ArchiveDigest(CZipBytes& file, const ZipIndex& index, unsigned char digest[32])
{
    CSha256 hash;
    const size_t kPiece = 1 << 20;
    for (uint64_t at = index.archiveStart; at < index.archiveEnd;) {
        // Views at most 1 MB at a time: an archive of 2.5 MB is hashed as 1, 1 and 0.5 MB.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kPiece, index.archiveEnd - at));
        const unsigned char* p = file.View(at, n);
        if (!p)
            return false;
        hash.Update(p, n);
        at += n;
    }
    hash.Final(digest);
    return true;
}

SealSlot FindSealSlot(const unsigned char* image, size_t limit, size_t& at)
{
    SealSlot result = SealSlot::Missing;
    // The whole 48-byte slot must fit before limit. Adding to i, rather than subtracting from
    // limit, keeps an image shorter than a slot from wrapping round.
    for (size_t i = 0; i + kSealSize <= limit; ++i) {
        if (image[i] != static_cast<unsigned char>(kMarkerHead[0]) || !IsMarker(image + i))
            continue;
        // A second marker ends the search, with at still naming the first.
        if (result == SealSlot::Found)
            return SealSlot::Several;
        result = SealSlot::Found;
        at = i;
    }
    return result;
}

std::string SealedSetupName(const unsigned char* image, size_t limit, size_t slot)
{
    std::string name;
    // The name ends at a NUL, after 32 bytes or at limit. A version 1 slot gives none, since the
    // bytes behind it are not a name.
    for (size_t i = slot + kSealSize;
         HasNameRoom(image + slot) && i < slot + kSealSize + kSealNameSize && i < limit && image[i]; ++i)
        name += static_cast<char>(image[i]);
    return name;
}

bool SealProgram(std::string& program, std::string& error, const std::string& setupName)
{
    auto* bytes = reinterpret_cast<unsigned char*>(&program[0]);
    CMemoryBytes file(bytes, program.size());
    const ZipIndex index = ReadZipIndex(file);
    if (index.error != ZipError::None) {
        error = "the archive does not read back: " + index.detail;
        return false;
    }
    size_t slot = 0;
    const SealSlot found = FindSealSlot(bytes, static_cast<size_t>(index.archiveStart), slot);
    if (found != SealSlot::Found) {
        error = found == SealSlot::Missing ? "the starter has no slot for the archive's seal"
                                           : "the starter has more than one seal slot";
        return false;
    }
    unsigned char* digest = bytes + slot + kSealMarkerSize;
    if (std::any_of(digest, digest + 32, [](unsigned char b) { return b != 0; })) {
        error = "the starter is sealed already (a packed program, not a starter)";
        return false;
    }
    unsigned char value[32];
    // Computed into a local buffer, so an archive that cannot be read leaves the slot empty.
    if (!ArchiveDigest(file, index, value)) {
        error = "the archive cannot be read";
        return false;
    }
    if (!setupName.empty()) {
        unsigned char* room = digest + 32;
        // A name of 31 characters is the longest taken, which leaves at least one NUL in the 32
        // bytes. The room must also end before the archive and be all zeros.
        if (setupName.size() >= kSealNameSize || !HasNameRoom(bytes + slot) ||
            slot + kSealSize + kSealNameSize > static_cast<size_t>(index.archiveStart) ||
            std::any_of(room, room + kSealNameSize, [](unsigned char b) { return b != 0; })) {
            error = setupName.size() >= kSealNameSize
                        ? "the setup program's name is longer than " + std::to_string(kSealNameSize - 1) +
                              " characters"
                        : "the starter has no room for the setup program's name (an older starter)";
            return false;
        }
        std::copy(setupName.begin(), setupName.end(), room);
    }
    std::copy(value, value + 32, digest);
    // Must follow the writes of name and digest, because the checksum covers them too.
    if (!WritePeChecksum(program)) {
        error = "the starter is no Windows program";
        return false;
    }
    return true;
}

SealCheck CheckSeal(CZipBytes& file, const ZipIndex& index)
{
    // The bound also keeps the single view below at 16 MB or less.
    if (index.archiveStart > (1u << 24))
        return SealCheck::Unsealed;  // no starter is that large
    const size_t limit = static_cast<size_t>(index.archiveStart);
    const unsigned char* image = file.View(0, limit);
    size_t slot = 0;
    if (!image || FindSealSlot(image, limit, slot) != SealSlot::Found)
        return SealCheck::Unsealed;
    unsigned char stored[32];
    // Copied out before ArchiveDigest asks file for other views, so the comparison does not depend
    // on image staying valid.
    std::copy(image + slot + kSealMarkerSize, image + slot + kSealSize, stored);
    if (std::all_of(stored, stored + 32, [](unsigned char b) { return b == 0; }))
        return SealCheck::Unsealed;
    unsigned char value[32];
    // The slot holds a digest here, so an unreadable archive counts as differing, not as unsealed.
    if (!ArchiveDigest(file, index, value))
        return SealCheck::Differs;
    return std::equal(value, value + 32, stored) ? SealCheck::Matches : SealCheck::Differs;
}

bool WritePeChecksum(std::string& file)
{
    const size_t size = file.size();
    auto* bytes = reinterpret_cast<unsigned char*>(&file[0]);
    if (size < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z')
        return false;
    // Held in 64 bits so that a huge header offset cannot wrap past the size check. The field lies
    // 24 bytes of signature and file header plus 64 into the optional header: with pe at 0x80 it
    // is at 0xd8.
    const uint64_t pe = U32(bytes + 0x3c);
    // The field lies at the same place in both optional header forms.
    const uint64_t field = pe + 24 + 64;
    if (field + 4 > size || U32(bytes + pe) != 0x00004550)
        return false;
    // The field counts as zero in its own sum, so a repeated call gives the same value.
    std::fill(bytes + field, bytes + field + 4, 0);
    uint64_t sum = 0;
    for (size_t i = 0; i < size; i += 2) {
        // Adds little-endian 16-bit words, an odd last byte as a low byte, and folds the carry
        // back in: 0xffff + 2 = 0x10001 becomes 2.
        sum += bytes[i] | (i + 1 < size ? bytes[i + 1] << 8 : 0);
        sum = (sum & 0xffff) + (sum >> 16);
    }
    sum = (sum & 0xffff) + (sum >> 16);
    // The file's length is added after the folding, so the result may exceed 16 bits.
    const uint32_t checksum = static_cast<uint32_t>(sum + size);
    for (int i = 0; i < 4; ++i)
        bytes[field + i] = static_cast<unsigned char>(checksum >> (8 * i));
    return true;
}
