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

// The token that admits an identifier in the allowed list; empty for the
// identifiers that are always admitted (unknown, Win32s, ME).
std::string AllowedListToken(int id);

// Trims, drops every blank and upper-cases the list.
std::string NormaliseAllowedList(const std::string& list);

// True when the token of id occurs anywhere in the normalised list, or when
// id has no token. A plain substring search: "98SE" admits 98 as well.
bool IsVersionInAllowedList(int id, const std::string& normalisedList);
