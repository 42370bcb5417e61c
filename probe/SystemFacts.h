// Figures about the machine as the Java installer receives them: rounding of
// the processor clock and the memory, drive words, version-resource texts.
// Portable: the Win32 shells read the raw values and hand them in.
#pragma once

#include <cstdint>
#include <string>

// --- Processor -------------------------------------------------------------

// Clock in MHz from the time-stamp counter difference over one second.
int ClockMHzFromCycles(uint64_t cycles);

// Speed rounded up to the 33 1/3 MHz grid and then to a whole number, in
// double precision as the installer has always been told (2000 gives 2001).
// 0 stays 0; a figure beyond the int range is capped instead of overflowing.
int RoundSpeedMHz(int mhz);

// --- Memory ----------------------------------------------------------------

// Whole megabytes plus one, from GlobalMemoryStatusEx's total.
int MemoryMBFromStatusEx(uint64_t totalPhysBytes);
// The next multiple of 32 MB above the total of GlobalMemoryStatus.
int MemoryMBFromStatus(uint64_t totalPhysBytes);

// --- Drives ----------------------------------------------------------------

// "harddisk", "network", "removeable" or "unknown" for a GetDriveType value.
std::string DriveKindWord(unsigned driveType);

// Bytes to whole megabytes (signed, truncated).
int64_t BytesToMB(int64_t bytes);

// The root a path addresses: its first character upper-cased plus ":\";
// empty for an empty path. "c", "C:" and "c:\temp" all give "C:\".
std::string DriveRootOfPath(const std::string& path);

// The path handed to GetDiskFreeSpaceEx: a lone letter gains ":\", a UNC
// share gains its trailing backslash (a path in the ANSI code page given).
std::string DiskSpaceQueryPath(const std::string& path, unsigned codePage);

// A drive counts as not ready only when the space query failed with
// ERROR_NOT_READY; any other failure leaves it ready with no figures.
bool IsDriveReadyAfterQuery(bool queryOk, unsigned long lastError);

// --- Version resources ------------------------------------------------------

// Text for VS_FIXEDFILEINFO.dwFileOS; empty for values without one.
std::string FileOSText(unsigned long fileOS);
// Text for dwFileType (with dwFileSubtype for drivers and fonts); empty for
// combinations without one.
std::string FileTypeText(unsigned long fileType, unsigned long fileSubtype);
// "a.b.c.d" from the most and least significant halves of the file version.
std::string FixedVersionText(unsigned long versionMS, unsigned long versionLS);
// "\StringFileInfo\llllcccc\key" for a translation entry (language in the
// low word, code page in the high word).
std::string StringFileInfoQuery(unsigned long translation, const std::string& key);

// --- C runtime library ------------------------------------------------------

// The three leading numbers of a FileVersion text such as "6.10.8924.0", each
// read as the C library's atoi reads it (0 without digits). A text without a
// dot gives its one number three times.
struct CRuntimeVersion {
    int major = 0;
    int minor = 0;
    int build = 0;
};
CRuntimeVersion ParseCRuntimeVersion(const std::string& fileVersion);

// True for 6.0.8797 and later: the oldest C runtime the installers work with.
bool IsCRuntimeVersionRecent(const CRuntimeVersion& version);
