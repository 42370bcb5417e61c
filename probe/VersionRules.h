// Which Windows a set of version figures means, and whether an allowed-versions
// list admits it. Portable: the Win32 shell reads the figures and hands them in.
#pragma once

#include <string>

// Platform identifiers as GetVersionEx reports them.
enum {
    kPlatformWin32s = 0,
    kPlatformWindows = 1,  // 95, 98, ME
    kPlatformNT = 2,
};

// Product types as RtlGetVersion reports them; 0 when the system does not say.
enum {
    kProductWorkstation = 1,
    kProductDomainController = 2,
    kProductServer = 3,
};

// One Windows version identifier: its token in AllowedWindowsVersions and
// the display name detection gives it.
struct WindowsVersionEntry {
    int id;
    const char* token;  // "" for the identifiers every list admits
    const char* name;   // "" where detection keeps the name or builds it from figures
    bool optIn;         // identified only with IdentifyNewerWindows
};

// Every identifier, indexed by its value (WV_UNKNOWN to WV_NEWER). This is
// the one list of allowed-versions tokens: whatever checks a medium's list
// reads it here.
extern const WindowsVersionEntry kWindowsVersionTable[];
extern const int kWindowsVersionCount;

struct WindowsVersionVerdict {
    int id = 0;             // WV_ identifier
    bool setsName = false;  // false: the caller keeps the display name it has
    std::string name;       // display name in the ANSI code page
};

// True when a 95/98/ME system needs the registry's "VersionNumber" value to
// be told apart (every such system except 95 itself).
bool NeedsVersionNumber(unsigned platform, unsigned major, unsigned minor);

// Classifies the figures of GetVersionEx. versionNumber is the registry's
// "VersionNumber" value (empty when missing); only the 98/ME rules use it.
WindowsVersionVerdict ClassifyWindowsVersion(unsigned platform, unsigned major, unsigned minor,
                                             unsigned build, const std::string& versionNumber);

// The same with IdentifyNewerWindows on, for the real figures (RtlGetVersion)
// and the product type: NT 6.0 and later are told apart up to Windows 11 and
// Server 2025; anything beyond is WV_NEWER, named by its major and minor
// version. Older systems are classified as ClassifyWindowsVersion does.
WindowsVersionVerdict ClassifyNewerWindows(unsigned platform, unsigned major, unsigned minor,
                                           unsigned build, unsigned productType,
                                           const std::string& versionNumber);

// "major.minor.build", for example "10.0.19045"; on 95/98/ME the build is its
// low 16 bits, as there the high ones repeat the version.
std::string WindowsVersionText(unsigned platform, unsigned major, unsigned minor, unsigned build);

// "workstation" or "server" (a domain controller is a server); "" when the
// product type is unknown.
std::string ProductTypeText(unsigned productType);

// "x86", "x64" or "ARM64" for the native machine of IsWow64Process2 (an
// IMAGE_FILE_MACHINE value); "" for any other.
std::string ArchitectureOfMachine(unsigned machine);
// The same for a PROCESSOR_ARCHITECTURE value of GetNativeSystemInfo.
std::string ArchitectureOfProcessor(unsigned processorArchitecture);

// The token that admits an identifier in the allowed list; empty for the
// identifiers that are always admitted (unknown, Win32s, ME, newer ones).
std::string AllowedListToken(int id);

// Trims, drops every blank and upper-cases the list.
std::string NormaliseAllowedList(const std::string& list);

// True when the token of id occurs anywhere in the normalised list, or when
// id has no token. A plain substring search: "98SE" admits 98 as well.
bool IsVersionInAllowedList(int id, const std::string& normalisedList);
