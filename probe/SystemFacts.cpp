/*
 * Turns raw numbers and texts, such as cycle counts, byte counts, drive types and version fields,
 * into rounded figures and display words. The functions keep no state between calls and can be
 * used in any order. ParseCRuntimeVersion and IsCRuntimeVersionRecent form a pair: the first
 * splits a version text, the second judges the parts.
 */
#include "probe/SystemFacts.h"

#include "config/AnsiText.h"

#include <climits>
#include <cmath>
#include <string>

namespace {

int ClampToInt(double value)
{
    // INT_MAX is exact in a double, so the test is too; casting a larger value would be undefined.
    return value >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

// atoi's reading without its undefined overflow: leading white space, a
// sign, digits; a figure beyond the int range is capped.
int LeadingInteger(const std::string& text)
{
    std::string::size_type i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    // Digits past the int range are still consumed but no longer added, so value stays below
    // 21474836480 and cannot overflow. Text without digits gives 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= INT_MAX)
            value = value * 10 + (text[i] - '0');
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// The text after its first dot; the whole text when it has none.
std::string AfterFirstDot(const std::string& text)
{
    const std::string::size_type dot = text.find('.');
    return dot == std::string::npos ? text : text.substr(dot + 1);
}

}  // namespace

// Expects the cycles of one second; both divisions truncate: 2999950000 gives 29999 tenths, then
// 2999.
int ClockMHzFromCycles(uint64_t cycles)
{
    const uint32_t tenthsOfMHz = static_cast<uint32_t>(cycles / 100000u);
    return static_cast<int>(tenthsOfMHz / 10u);
}

// Rounds up to steps of a third of 100 MHz: 450 * 0.03 = 13.5, so 14 steps, 466.67, result 467.
int RoundSpeedMHz(int mhz)
{
    const double steps = std::ceil(mhz * 0.03);
    return ClampToInt(std::ceil(steps * 33.333333333333336));
}

// Whole megabytes plus one, even for an exact multiple: exactly 512 MB gives 513.
int MemoryMBFromStatusEx(uint64_t totalPhysBytes)
{
    const uint64_t mb = (totalPhysBytes >> 20) + 1;
    return mb > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(mb);
}

// Goes to the next multiple of 32 MB, again even from an exact one: 500 gives 512, 512 gives 544.
int MemoryMBFromStatus(uint64_t totalPhysBytes)
{
    const double mb = static_cast<double>(totalPhysBytes) / 1048576.0;
    return ClampToInt(32.0 * (std::floor(mb / 32.0) + 1.0));
}

std::string DriveKindWord(unsigned driveType)
{
    switch (driveType) {
    case 3:  // fixed
    case 6:  // RAM disk
        return "harddisk";
    case 4:
        return "network";
    case 2:  // removable
    case 5:  // CD-ROM
        return "removeable";
    default:
        return "unknown";
    }
}

int64_t BytesToMB(int64_t bytes)
{
    return bytes / 1048576;
}

std::string DriveRootOfPath(const std::string& path)
{
    if (path.empty())
        return std::string();
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    return std::string(1, letter) + ":\\";
}

// A lone letter becomes a root ("c" gives "c:\"), and a network path gets the closing backslash
// that Windows requires for disk space queries; other paths pass unchanged.
std::string DiskSpaceQueryPath(const std::string& path, unsigned codePage)
{
    if (path.size() == 1)
        return path + ":\\";
    if (path.size() > 2 && path.compare(0, 2, "\\\\") == 0 &&
        !EndsWithCharacter(path, '\\', codePage))
        return path + '\\';
    return path;
}

// Any other failure of the query still counts as ready.
bool IsDriveReadyAfterQuery(bool queryOk, unsigned long lastError)
{
    return queryOk || lastError != 21;  // ERROR_NOT_READY
}

std::string FileOSText(unsigned long fileOS)
{
    switch (fileOS) {
    case 0x00000: return "Unknown OS";
    case 0x10000: return "MS-DOS";
    case 0x10001: return "16-bit windows running on MS-DOS";
    case 0x10004: return "Win32 API running on MS-DOS";
    case 0x20000: return "16-bit OS/2";
    case 0x20002: return "16-bit Presentation manager running on 16-bit OS/2";
    case 0x30000: return "32-bit OS/2";
    case 0x40000: return "Windows NT";
    case 0x40004: return "Win32 API on Windows NT";
    default: return std::string();
    }
}

std::string FileTypeText(unsigned long fileType, unsigned long fileSubtype)
{
    static const char* const drivers[] = {
        "Unknown driver", "Printer driver", "Keyboard driver", "Language driver",
        "Display driver", "Mouse driver",   "Network driver",  "System driver",
        "Installable driver", "Sound driver",
    };
    static const char* const fonts[] = {"Unknown font", "Raster font", "Vector font",
                                        "Truetype font"};
    switch (fileType) {
    case 0: return "Unknown type";
    case 1: return "Application";
    case 2: return "Dynamic link library";
    // The bounds match the table lengths; a subtype beyond them gives an empty text, as an
    // unlisted type does.
    case 3: return fileSubtype < 10 ? drivers[fileSubtype] : std::string();
    case 4: return fileSubtype < 4 ? fonts[fileSubtype] : std::string();
    case 5: return "Virtual device";
    case 7: return "Static link library";
    default: return std::string();
    }
}

// 0x00050001 and 0x0A280000 give "5.1.2600.0".
std::string FixedVersionText(unsigned long versionMS, unsigned long versionLS)
{
    return std::to_string((versionMS >> 16) & 0xFFFF) + "." + std::to_string(versionMS & 0xFFFF) +
           "." + std::to_string((versionLS >> 16) & 0xFFFF) + "." +
           std::to_string(versionLS & 0xFFFF);
}

namespace {

// Four lower-case hex digits.
std::string Hex4(unsigned long value)
{
    static const char digits[] = "0123456789abcdef";
    std::string out(4, '0');
    for (int i = 3; i >= 0; --i, value >>= 4)
        out[static_cast<size_t>(i)] = digits[value & 0xF];
    return out;
}

}  // namespace

// The low word is the language, the high word the code page, and the query wants the language
// first: 0x04B00409 gives "040904b0".
std::string StringFileInfoQuery(unsigned long translation, const std::string& key)
{
    return std::string("\\StringFileInfo\\") + Hex4(translation & 0xFFFF) +
           Hex4((translation >> 16) & 0xFFFF) + "\\" + key;
}

// "7.0.2600.5512" gives 7, 0 and 2600; the fourth part is ignored. When the dots run out, the last
// part is read again: "6.1" gives 6, 1 and 1.
CRuntimeVersion ParseCRuntimeVersion(const std::string& fileVersion)
{
    CRuntimeVersion v;
    std::string rest = fileVersion;
    v.major = LeadingInteger(rest);
    rest = AfterFirstDot(rest);
    v.minor = LeadingInteger(rest);
    rest = AfterFirstDot(rest);
    v.build = LeadingInteger(rest);
    return v;
}

bool IsCRuntimeVersionRecent(const CRuntimeVersion& v)
{
    // The threshold is 6.0.8797: 6.0.8796 fails, 6.1 passes whatever its build.
    return v.major > 6 || (v.major == 6 && v.minor != 0) || (v.major == 6 && v.minor == 0 && v.build >= 8797);
}
