/*
 * Turns raw version figures into an identifier with a display name, and checks that identifier
 * against a list of allowed versions. ClassifyNewerWindows takes NT 6.0 and later itself and
 * passes older systems to ClassifyWindowsVersion; both draw names from the table, which also
 * supplies the tokens for the list check. A list has to go through NormaliseAllowedList before
 * IsVersionInAllowedList sees it. The functions keep no state and make no system calls, so the
 * result depends on the arguments alone.
 */
#include "probe/VersionRules.h"

#include "probe/WindowsVersion.h"

// The registered sign is the single ANSI byte 0xAE. Tokens of the opt-in
// identifiers are chosen so that none occurs inside another token, since the
// list is searched as plain text: 8.0 is "WIN80" and the first Server 2008
// and 2012 "...R1", else listing 8.1 or an R2 would admit those too.
const WindowsVersionEntry kWindowsVersionTable[] = {
    {WV_UNKNOWN, "", "", false},
    {WV_WIN32S, "", "Microsoft\xAE Windows 3.11(TM) + WIN32S", false},
    {WV_95, "95", "Microsoft\xAE Windows 95(TM) ", false},
    {WV_95B, "95B", "Microsoft\xAE Windows 95(TM) ", false},
    {WV_98, "98", "Microsoft\xAE Windows 98(TM) ", false},
    {WV_98SE, "98SE", "Microsoft\xAE Windows 98(TM) ", false},
    {WV_ME, "", "Microsoft\xAE Windows ME(TM) ", false},
    {WV_NT35, "NT35", "Microsoft\xAE Windows NT(TM) 3.51 ", false},
    {WV_NT40, "NT40", "Microsoft\xAE Windows NT(TM) 4.0 ", false},
    {WV_2000, "2000", "Microsoft\xAE Windows 2000(TM) ", false},
    {WV_XP, "XP", "Microsoft\xAE Windows XP(TM) ", false},
    {WV_2003, "2003", "Microsoft\xAE Windows 2003(TM) ", false},
    {WV_VISTA, "VISTA", "Microsoft\xAE Windows Vista(TM)", false},
    {WV_7, "WIN7", "Microsoft\xAE Windows 7(TM)", true},
    {WV_8, "WIN80", "Microsoft\xAE Windows 8(TM)", true},
    {WV_81, "WIN81", "Microsoft\xAE Windows 8.1(TM)", true},
    {WV_10, "WIN10", "Microsoft\xAE Windows 10(TM)", true},
    {WV_11, "WIN11", "Microsoft\xAE Windows 11(TM)", true},
    {WV_2008, "SERVER2008R1", "Microsoft\xAE Windows Server 2008(TM)", true},
    {WV_2008R2, "SERVER2008R2", "Microsoft\xAE Windows Server 2008 R2(TM)", true},
    {WV_2012, "SERVER2012R1", "Microsoft\xAE Windows Server 2012(TM)", true},
    {WV_2012R2, "SERVER2012R2", "Microsoft\xAE Windows Server 2012 R2(TM)", true},
    {WV_2016, "SERVER2016", "Microsoft\xAE Windows Server 2016(TM)", true},
    {WV_2019, "SERVER2019", "Microsoft\xAE Windows Server 2019(TM)", true},
    {WV_2022, "SERVER2022", "Microsoft\xAE Windows Server 2022(TM)", true},
    {WV_2025, "SERVER2025", "Microsoft\xAE Windows Server 2025(TM)", true},
    {WV_NEWER, "", "", true},
};
const int kWindowsVersionCount = sizeof kWindowsVersionTable / sizeof kWindowsVersionTable[0];
// Checks the number of rows, not their order. The rows are looked up with the identifier as index,
// so two swapped rows would pass here and yield each other's name and token.
static_assert(sizeof kWindowsVersionTable / sizeof kWindowsVersionTable[0] == WV_NEWER + 1,
              "one entry per identifier");

namespace {

// The id must be a valid table index, as nothing checks it here. Identifiers whose table name is
// empty do not come through here, since setsName would make the caller replace its name with a
// blank one.
WindowsVersionVerdict Named(int id)
{
    WindowsVersionVerdict v;
    v.id = id;
    v.setsName = true;
    v.name = kWindowsVersionTable[id].name;
    return v;
}

bool IsMillenniumNumber(const std::string& versionNumber)
{
    // The first four characters, fewer when the value is shorter.
    return versionNumber.compare(0, 4, "4.90") == 0;
}

// NT 6.0 and later by the real figures and the product type.
WindowsVersionVerdict ClassifyNewerNT(unsigned major, unsigned minor, unsigned build, unsigned productType)
{
    // A product type of 0 (not reported) counts as a workstation.
    const bool server = productType == kProductServer || productType == kProductDomainController;
    // The limit on minor keeps the index inside the four entries: 6.1 picks WV_7 or WV_2008R2,
    // while 6.4 falls through to the newer systems below.
    if (major == 6 && minor <= 3) {
        static const int workstations[] = {WV_VISTA, WV_7, WV_8, WV_81};
        static const int servers[] = {WV_2008, WV_2008R2, WV_2012, WV_2012R2};
        return Named(server ? servers[minor] : workstations[minor]);
    }
    if (major == 10 && minor == 0) {
        // 10.0 is told apart by build; a later release of either line keeps
        // the name of the newest one known.
        if (!server)
            return Named(build >= 22000 ? WV_11 : WV_10);
        // Tested from the newest build down, each limit being the first build of its release:
        // 25398 misses 26100 but reaches 20348 and is WV_2022.
        if (build >= 26100)
            return Named(WV_2025);
        if (build >= 20348)
            return Named(WV_2022);
        return Named(build >= 17763 ? WV_2019 : WV_2016);
    }
    // The table has no name for these, so it is built from the figures: a workstation reporting
    // 10.1 gets a name ending in "10.1".
    WindowsVersionVerdict v;
    v.id = WV_NEWER;
    v.setsName = true;
    v.name = std::string(server ? "Microsoft\xAE Windows Server(TM) " : "Microsoft\xAE Windows NT(TM) ") +
             std::to_string(major) + "." + std::to_string(minor);
    return v;
}

}  // namespace

bool NeedsVersionNumber(unsigned platform, unsigned major, unsigned minor)
{
    // 4.0 and below are 95 and need no registry value; 4.10 and 4.90 do.
    return platform == kPlatformWindows && !(major < 4 || (major == 4 && minor == 0));
}

WindowsVersionVerdict ClassifyWindowsVersion(unsigned platform, unsigned major, unsigned minor,
                                             unsigned build, const std::string& versionNumber)
{
    // On 95/98/ME the high word repeats the version: 4.10 build 2222 arrives as 0x040A08AE, and
    // the mask leaves 0x08AE, which is 2222. Unmasked, the build comparisons below would see a
    // huge number.
    const unsigned build16 = build & 0xFFFFu;
    if (platform == kPlatformNT) {
        // Later rules replace earlier ones: 4.51 is NT 4.0, 7.51 stays NT 3.51.
        WindowsVersionVerdict v;
        if (major == 3 || minor == 51)
            v = Named(WV_NT35);
        if (major == 4)
            v = Named(WV_NT40);
        if (major == 5) {
            if (minor == 0)
                v = Named(WV_2000);
            else if (minor == 1)
                v = Named(WV_XP);
            else
                v = Named(WV_2003);
        }
        // The minor version is not looked at, so 6.0 to 6.3 all come out as WV_VISTA; only
        // ClassifyNewerNT separates them.
        if (major == 6)
            v = Named(WV_VISTA);
        // Figures that match no rule, such as 10.0, leave the default verdict: id 0 and setsName
        // false, so the caller's name stands.
        return v;
    }
    if (platform == kPlatformWindows) {
        // Build 950 gives WV_95 and build 1111 gives WV_95B.
        if (!NeedsVersionNumber(platform, major, minor))
            return Named(build16 > 1000 ? WV_95B : WV_95);
        const bool millennium = IsMillenniumNumber(versionNumber);
        // The registry text is weighed before the minor version: 4.10 with "4.10.1998" stops here
        // as WV_98, while 4.90 with "4.90.3000" passes on to WV_ME.
        if (minor >= 10 && !millennium)
            return Named(build16 < 2222 ? WV_98 : WV_98SE);
        if (minor >= 90 || !millennium)
            return Named(WV_ME);
        // Reached when the registry says 4.90 but the minor version is below 90. The sources
        // disagree, so no identifier or name is given.
        return WindowsVersionVerdict();
    }
    // Any platform value other than the two above ends here, not just kPlatformWin32s.
    return Named(WV_WIN32S);
}

WindowsVersionVerdict ClassifyNewerWindows(unsigned platform, unsigned major, unsigned minor,
                                           unsigned build, unsigned productType,
                                           const std::string& versionNumber)
{
    // From 6.0 on: 7.51 is a newer system, not NT 3.51.
    if (platform == kPlatformNT && major >= 6)
        return ClassifyNewerNT(major, minor, build, productType);
    // The product type is dropped here, so NT 5.2 is WV_2003 whether it is a server or a
    // workstation.
    return ClassifyWindowsVersion(platform, major, minor, build, versionNumber);
}

std::string WindowsVersionText(unsigned platform, unsigned major, unsigned minor, unsigned build)
{
    // NT builds are kept whole; a 98 build of 0x040A08AE gives "4.10.2222".
    if (platform != kPlatformNT)
        build &= 0xFFFFu;
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
}

std::string ProductTypeText(unsigned productType)
{
    switch (productType) {
    case kProductWorkstation: return "workstation";
    case kProductDomainController:
    case kProductServer: return "server";
    default: return std::string();
    }
}

std::string ArchitectureOfMachine(unsigned machine)
{
    switch (machine) {
    case 0x014C: return "x86";    // IMAGE_FILE_MACHINE_I386
    case 0x8664: return "x64";    // IMAGE_FILE_MACHINE_AMD64
    case 0xAA64: return "ARM64";  // IMAGE_FILE_MACHINE_ARM64
    default: return std::string();
    }
}

// This numbering is separate from the one in ArchitectureOfMachine: 9 is x64 here but gives an
// empty text there, so the two kinds of value must not be exchanged.
std::string ArchitectureOfProcessor(unsigned processorArchitecture)
{
    switch (processorArchitecture) {
    case 0: return "x86";     // PROCESSOR_ARCHITECTURE_INTEL
    case 9: return "x64";     // PROCESSOR_ARCHITECTURE_AMD64
    case 12: return "ARM64";  // PROCESSOR_ARCHITECTURE_ARM64
    default: return std::string();
    }
}

std::string AllowedListToken(int id)
{
    // An id outside the table gets an empty token, which IsVersionInAllowedList treats as
    // admitted.
    if (id < 0 || id >= kWindowsVersionCount)
        return std::string();
    return kWindowsVersionTable[id].token;
}

std::string NormaliseAllowedList(const std::string& list)
{
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    std::string::size_type first = 0, last = list.size();
    while (first < last && isSpace(list[first]))
        ++first;
    // Stopping at first keeps a list of nothing but blanks from running below its start; the
    // result is then empty.
    while (last > first && isSpace(list[last - 1]))
        --last;
    std::string out;
    for (std::string::size_type i = first; i < last; ++i) {
        char c = list[i];
        // Only the space is dropped inside the list; a tab or line break between entries stays. "
        // win 7,Win10 " becomes "WIN7,WIN10".
        if (c == ' ')
            continue;
        // Plain ASCII arithmetic, so the outcome does not depend on the locale and other bytes
        // pass unchanged.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        out += c;
    }
    return out;
}

bool IsVersionInAllowedList(int id, const std::string& normalisedList)
{
    const std::string token = AllowedListToken(id);
    // The search is case-sensitive and the tokens are upper case, so an unnormalised "win10" would
    // not admit WV_10. An empty list admits only identifiers without a token.
    return token.empty() || normalisedList.find(token) != std::string::npos;
}
