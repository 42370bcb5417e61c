#include "probe/VersionRules.h"

#include "probe/WindowsVersion.h"

namespace {

// The registered sign is the single ANSI byte 0xAE.
const char kName95[] = "Microsoft\xAE Windows 95(TM) ";
const char kName98[] = "Microsoft\xAE Windows 98(TM) ";
const char kNameME[] = "Microsoft\xAE Windows ME(TM) ";
const char kNameNT35[] = "Microsoft\xAE Windows NT(TM) 3.51 ";
const char kNameNT40[] = "Microsoft\xAE Windows NT(TM) 4.0 ";
const char kName2000[] = "Microsoft\xAE Windows 2000(TM) ";
const char kNameXP[] = "Microsoft\xAE Windows XP(TM) ";
const char kName2003[] = "Microsoft\xAE Windows 2003(TM) ";
const char kNameVista[] = "Microsoft\xAE Windows Vista(TM)";
const char kNameWin32s[] = "Microsoft\xAE Windows 3.11(TM) + WIN32S";

WindowsVersionVerdict Named(int id, const char* name)
{
    WindowsVersionVerdict v;
    v.id = id;
    v.setsName = true;
    v.name = name;
    return v;
}

bool IsMillenniumNumber(const std::string& versionNumber)
{
    // The first four characters, fewer when the value is shorter.
    return versionNumber.compare(0, 4, "4.90") == 0;
}

}  // namespace

bool NeedsVersionNumber(unsigned platform, unsigned major, unsigned minor)
{
    return platform == kPlatformWindows && !(major < 4 || (major == 4 && minor == 0));
}

WindowsVersionVerdict ClassifyWindowsVersion(unsigned platform, unsigned major, unsigned minor,
                                             unsigned build, const std::string& versionNumber)
{
    const unsigned build16 = build & 0xFFFFu;
    if (platform == kPlatformNT) {
        // Later rules replace earlier ones: 4.51 is NT 4.0, 7.51 stays NT 3.51.
        WindowsVersionVerdict v;
        if (major == 3 || minor == 51)
            v = Named(WV_NT35, kNameNT35);
        if (major == 4)
            v = Named(WV_NT40, kNameNT40);
        if (major == 5) {
            if (minor == 0)
                v = Named(WV_2000, kName2000);
            else if (minor == 1)
                v = Named(WV_XP, kNameXP);
            else
                v = Named(WV_2003, kName2003);
        }
        if (major == 6)
            v = Named(WV_VISTA, kNameVista);
        return v;
    }
    if (platform == kPlatformWindows) {
        if (!NeedsVersionNumber(platform, major, minor))
            return Named(build16 > 1000 ? WV_95B : WV_95, kName95);
        const bool millennium = IsMillenniumNumber(versionNumber);
        if (minor >= 10 && !millennium)
            return Named(build16 < 2222 ? WV_98 : WV_98SE, kName98);
        if (minor >= 90 || !millennium)
            return Named(WV_ME, kNameME);
        return WindowsVersionVerdict();
    }
    return Named(WV_WIN32S, kNameWin32s);
}

std::string AllowedListToken(int id)
{
    switch (id) {
    case WV_95: return "95";
    case WV_95B: return "95B";
    case WV_98: return "98";
    case WV_98SE: return "98SE";
    case WV_NT35: return "NT35";
    case WV_NT40: return "NT40";
    case WV_2000: return "2000";
    case WV_XP: return "XP";
    case WV_2003: return "2003";
    case WV_VISTA: return "VISTA";
    default: return std::string();
    }
}

std::string NormaliseAllowedList(const std::string& list)
{
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    std::string::size_type first = 0, last = list.size();
    while (first < last && isSpace(list[first]))
        ++first;
    while (last > first && isSpace(list[last - 1]))
        --last;
    std::string out;
    for (std::string::size_type i = first; i < last; ++i) {
        char c = list[i];
        if (c == ' ')
            continue;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        out += c;
    }
    return out;
}

bool IsVersionInAllowedList(int id, const std::string& normalisedList)
{
    const std::string token = AllowedListToken(id);
    return token.empty() || normalisedList.find(token) != std::string::npos;
}
