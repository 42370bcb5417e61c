// The seal that binds a one-file program's archive to its starter: the
// starter's image reserves a slot (a marker and room for a SHA-256 digest),
// setup-pack writes the digest of the archive into it before the program is
// signed, and the starter compares the archive it reads with the digest in
// its own mapped image before it writes anything. A file renamed and
// replaced after the elevation prompt, or an archive changed in any byte,
// then reads as damaged. Portable: setup-pack, setup-check and the starter
// share it.
#pragma once

#include "pack/ZipArchive.h"

#include <cstddef>
#include <string>

const size_t kSealMarkerSize = 16;
const size_t kSealSize = kSealMarkerSize + 32;  // the marker, then the digest
// Behind the digest the starter keeps room for the name of the medium's
// setup program, for a medium whose setup.exe is renamed (NUL-padded; all
// zeros: setup.exe). Its marker ends in "v2"; older starters ("v1") have no
// room there.
const size_t kSealNameSize = 32;

// The digest of the archive's bytes, from its first local header to the end
// of its end record; false when they cannot be read.
bool ArchiveDigest(CZipBytes& file, const ZipIndex& index, unsigned char digest[32]);

// The offset of the starter's slot (its marker) in the image bytes before
// limit. Missing: not a starter of this kind; Several: the marker stands
// more than once, so no slot can be trusted.
enum class SealSlot { Found, Missing, Several };
SealSlot FindSealSlot(const unsigned char* image, size_t limit, size_t& at);

// setup-pack's last step before writing: the digest of the appended archive
// into the starter's slot (which must be empty), then the PE checksum of the
// whole file. False with the reason when the program cannot be sealed.
// setupName: the medium's setup program when it is not setup.exe, written
// into the room behind the digest.
bool SealProgram(std::string& program, std::string& error, const std::string& setupName = "");

// The setup program a sealed image names behind its digest at slot; "" for
// setup.exe (no name there, or no room for one before limit).
std::string SealedSetupName(const unsigned char* image, size_t limit, size_t slot);

// setup-check's view of a one-file program: does its slot hold the digest of
// its archive? Unsealed: no slot, or an empty one.
enum class SealCheck { Matches, Differs, Unsealed };
SealCheck CheckSeal(CZipBytes& file, const ZipIndex& index);

// The checksum field of the PE header, computed over the whole file as the
// system's image loader and signing tools compute it. False for a file that
// is no PE image.
bool WritePeChecksum(std::string& file);
