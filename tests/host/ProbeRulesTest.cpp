#include "probe/SystemFacts.h"
#include "probe/VersionRules.h"
#include "probe/WindowsVersion.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

const char kKeep[] = "<kept>";

std::string NameOf(const WindowsVersionVerdict& v)
{
    return v.setsName ? v.name : kKeep;
}

}  // namespace

TEST(WindowsVersionRules, ClassifiesEveryKnownSystem)
{
    const struct {
        unsigned platform, major, minor, build;
        const char* versionNumber;
        int id;
        const char* name;
    } cases[] = {
        // Win32s: any platform other than the two families.
        {kPlatformWin32s, 3, 10, 0, "", WV_WIN32S, "Microsoft\xAE Windows 3.11(TM) + WIN32S"},
        {7, 9, 9, 9, "", WV_WIN32S, "Microsoft\xAE Windows 3.11(TM) + WIN32S"},
        // 95: the low 16 bits of the build tell OSR2 apart.
        {kPlatformWindows, 4, 0, 950, "", WV_95, "Microsoft\xAE Windows 95(TM) "},
        {kPlatformWindows, 4, 0, 1000, "", WV_95, "Microsoft\xAE Windows 95(TM) "},
        {kPlatformWindows, 4, 0, 1111, "", WV_95B, "Microsoft\xAE Windows 95(TM) "},
        {kPlatformWindows, 4, 0, 0x040003B6, "", WV_95, "Microsoft\xAE Windows 95(TM) "},
        {kPlatformWindows, 3, 95, 1111, "4.90", WV_95B, "Microsoft\xAE Windows 95(TM) "},
        // 98 and 98 SE.
        {kPlatformWindows, 4, 10, 1998, "4.10.1998", WV_98, "Microsoft\xAE Windows 98(TM) "},
        {kPlatformWindows, 4, 10, 2221, "", WV_98, "Microsoft\xAE Windows 98(TM) "},
        {kPlatformWindows, 4, 10, 2222, "4.10.2222", WV_98SE, "Microsoft\xAE Windows 98(TM) "},
        {kPlatformWindows, 4, 10, 0x040A08AE, "", WV_98SE, "Microsoft\xAE Windows 98(TM) "},
        // ME by its registry value; without it, ME reads as 98 SE.
        {kPlatformWindows, 4, 90, 3000, "4.90.3000", WV_ME, "Microsoft\xAE Windows ME(TM) "},
        {kPlatformWindows, 4, 90, 3000, "", WV_98SE, "Microsoft\xAE Windows 98(TM) "},
        {kPlatformWindows, 4, 90, 3000, "4.9", WV_98SE, "Microsoft\xAE Windows 98(TM) "},
        {kPlatformWindows, 4, 90, 1000, "4.9", WV_98, "Microsoft\xAE Windows 98(TM) "},
        // The ME value on a minor version between 10 and 89 is not recognised;
        // below 10 anything but the ME value is taken for ME.
        {kPlatformWindows, 4, 10, 2222, "4.90.3000", WV_UNKNOWN, kKeep},
        {kPlatformWindows, 4, 89, 2222, "4.90", WV_UNKNOWN, kKeep},
        {kPlatformWindows, 4, 5, 2222, "", WV_ME, "Microsoft\xAE Windows ME(TM) "},
        {kPlatformWindows, 5, 0, 2222, "4.90", WV_UNKNOWN, kKeep},
        {kPlatformWindows, 4, 90, 3000, "4.90.3000 ", WV_ME, "Microsoft\xAE Windows ME(TM) "},
        {kPlatformWindows, 4, 90, 3000, "4.9O", WV_98SE, "Microsoft\xAE Windows 98(TM) "},
        // NT, rules in order, later ones replacing earlier ones.
        {kPlatformNT, 3, 51, 1057, "", WV_NT35, "Microsoft\xAE Windows NT(TM) 3.51 "},
        {kPlatformNT, 3, 10, 528, "", WV_NT35, "Microsoft\xAE Windows NT(TM) 3.51 "},
        {kPlatformNT, 4, 0, 1381, "", WV_NT40, "Microsoft\xAE Windows NT(TM) 4.0 "},
        {kPlatformNT, 4, 51, 1381, "", WV_NT40, "Microsoft\xAE Windows NT(TM) 4.0 "},
        {kPlatformNT, 5, 0, 2195, "", WV_2000, "Microsoft\xAE Windows 2000(TM) "},
        {kPlatformNT, 5, 1, 2600, "", WV_XP, "Microsoft\xAE Windows XP(TM) "},
        {kPlatformNT, 5, 2, 3790, "", WV_2003, "Microsoft\xAE Windows 2003(TM) "},
        {kPlatformNT, 5, 51, 3790, "", WV_2003, "Microsoft\xAE Windows 2003(TM) "},
        {kPlatformNT, 6, 0, 6000, "", WV_VISTA, "Microsoft\xAE Windows Vista(TM)"},
        {kPlatformNT, 6, 1, 7601, "", WV_VISTA, "Microsoft\xAE Windows Vista(TM)"},
        {kPlatformNT, 6, 51, 1, "", WV_VISTA, "Microsoft\xAE Windows Vista(TM)"},
        {kPlatformNT, 7, 51, 1, "", WV_NT35, "Microsoft\xAE Windows NT(TM) 3.51 "},
        {kPlatformNT, 10, 0, 19045, "", WV_UNKNOWN, kKeep},
        {kPlatformNT, 2, 0, 1, "", WV_UNKNOWN, kKeep},
    };
    for (const auto& c : cases) {
        const WindowsVersionVerdict v =
            ClassifyWindowsVersion(c.platform, c.major, c.minor, c.build, c.versionNumber);
        SCOPED_TRACE(testing::Message() << c.platform << " " << c.major << "." << c.minor << "."
                                        << c.build << " '" << c.versionNumber << "'");
        EXPECT_EQ(c.id, v.id);
        EXPECT_EQ(c.name, NameOf(v));
    }
}

TEST(WindowsVersionRules, RegistryIsReadOnlyWhereItDecides)
{
    EXPECT_FALSE(NeedsVersionNumber(kPlatformWindows, 4, 0));
    EXPECT_FALSE(NeedsVersionNumber(kPlatformWindows, 3, 95));
    EXPECT_TRUE(NeedsVersionNumber(kPlatformWindows, 4, 10));
    EXPECT_TRUE(NeedsVersionNumber(kPlatformWindows, 4, 90));
    EXPECT_FALSE(NeedsVersionNumber(kPlatformNT, 4, 10));
    EXPECT_FALSE(NeedsVersionNumber(kPlatformWin32s, 4, 10));
}

TEST(WindowsVersionRules, AllowedListIsNormalisedAndSearchedAsPlainText)
{
    const struct {
        const char* list;
        const char* normalised;
    } norms[] = {
        {"xp, 2000", "XP,2000"},
        {"\t 98 se \r\n", "98SE"},
        {"Vista;2003", "VISTA;2003"},
        {"  ", ""},
        {"n t 4 0", "NT40"},
    };
    for (const auto& n : norms)
        EXPECT_EQ(n.normalised, NormaliseAllowedList(n.list)) << n.list;

    const struct {
        const char* list;
        int id;
        bool allowed;
    } cases[] = {
        {"xp, 2000", WV_XP, true},
        {"xp, 2000", WV_2000, true},
        {"XP2000", WV_XP, true},
        {"XP2000", WV_2000, true},
        {"xp, 2000", WV_2003, false},
        {"98SE", WV_98, true},      // "98" occurs inside "98SE"
        {"98SE", WV_98SE, true},
        {"98", WV_98SE, false},
        {"95B", WV_95, true},
        {"95", WV_95B, false},
        {"nt40", WV_NT40, true},
        {"NT4", WV_NT40, false},
        {"NT35", WV_NT35, true},
        {"XP", WV_VISTA, false},
        {"vista", WV_VISTA, true},
        {"2000", WV_ME, true},       // ME, Win32s and unknown pass whatever the list says
        {"2000", WV_WIN32S, true},
        {"2000", WV_UNKNOWN, true},
        {"  ", WV_XP, false},        // not empty: only blanks, so nothing is admitted
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.allowed, IsVersionInAllowedList(c.id, NormaliseAllowedList(c.list)))
            << c.list << " / " << c.id;

    const char* tokens[] = {"", "", "95", "95B", "98", "98SE", "", "NT35", "NT40", "2000", "XP",
                            "2003", "VISTA"};
    for (int id = WV_UNKNOWN; id <= WV_VISTA; ++id)
        EXPECT_EQ(tokens[id], AllowedListToken(id)) << id;
}

TEST(ProcessorFacts, SpeedIsRoundedInDoublePrecision)
{
    const struct {
        int mhz;
        int speed;
    } cases[] = {
        {0, 0},       {133, 134},   {500, 501},   {732, 734},   {866, 867},
        {1200, 1200}, {1700, 1701}, {1995, 2001}, {2000, 2001}, {2400, 2400},
        {2993, 3000}, {1, 34},      {INT_MAX, INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.speed, RoundSpeedMHz(c.mhz)) << c.mhz;
}

TEST(ProcessorFacts, ClockFromCyclesTruncates)
{
    EXPECT_EQ(731, ClockMHzFromCycles(731400000u));
    EXPECT_EQ(0, ClockMHzFromCycles(999999u));
    EXPECT_EQ(3000, ClockMHzFromCycles(3000000000u));
    // Only the low 32 bits of the quotient count.
    EXPECT_EQ(0, ClockMHzFromCycles(100000ull << 32));
}

TEST(MemoryFacts, MegabytesOnBothPaths)
{
    const uint64_t mb = 1048576;
    const struct {
        uint64_t bytes;
        int ex;
        int legacy;
    } cases[] = {
        {1023 * mb + mb / 2, 1024, 1024},
        {256 * mb, 257, 288},
        {63 * mb + mb / 2, 64, 64},
        {0, 1, 32},
        {32 * mb - 1, 32, 32},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.ex, MemoryMBFromStatusEx(c.bytes)) << c.bytes;
        EXPECT_EQ(c.legacy, MemoryMBFromStatus(c.bytes)) << c.bytes;
    }
}

TEST(DriveFacts, WordsRootsAndFigures)
{
    const char* kinds[] = {"unknown", "unknown", "removeable", "harddisk",
                           "network", "removeable", "harddisk", "unknown"};
    for (unsigned type = 0; type < 8; ++type)
        EXPECT_EQ(kinds[type], DriveKindWord(type)) << type;

    EXPECT_EQ(3072, BytesToMB(3221225472LL));
    EXPECT_EQ(0, BytesToMB(1048575));
    EXPECT_EQ(1, BytesToMB(1048576));
    EXPECT_EQ(0, BytesToMB(0));

    const struct {
        const char* path;
        const char* root;
    } roots[] = {{"c", "C:\\"}, {"C:", "C:\\"}, {"c:\\temp", "C:\\"}, {"D:\\", "D:\\"}, {"", ""},
                 {"\\\\server\\share", "\\:\\"}};
    for (const auto& r : roots)
        EXPECT_EQ(r.root, DriveRootOfPath(r.path)) << r.path;

    const struct {
        const char* path;
        const char* query;
    } queries[] = {
        {"c", "c:\\"},
        {"C:\\", "C:\\"},
        {"C:\\temp", "C:\\temp"},
        {"\\\\server\\share", "\\\\server\\share\\"},
        {"\\\\server\\share\\", "\\\\server\\share\\"},
        {"\\\\", "\\\\"},
        {"", ""},
    };
    for (const auto& q : queries)
        EXPECT_EQ(q.query, DiskSpaceQueryPath(q.path, 1252)) << q.path;
    // A share whose name ends in a character with the second byte 0x5C (932).
    EXPECT_EQ("\\\\server\\\x95\x5C\\", DiskSpaceQueryPath("\\\\server\\\x95\x5C", 932));

    EXPECT_TRUE(IsDriveReadyAfterQuery(true, 0));
    EXPECT_TRUE(IsDriveReadyAfterQuery(true, 21));    // a stale code after success
    EXPECT_FALSE(IsDriveReadyAfterQuery(false, 21));  // ERROR_NOT_READY
    EXPECT_TRUE(IsDriveReadyAfterQuery(false, 3));    // other failures: ready, no figures
    EXPECT_TRUE(IsDriveReadyAfterQuery(false, 5));
}

TEST(VersionResourceFacts, OperatingSystemAndFileTypeTexts)
{
    const struct {
        unsigned long os;
        const char* text;
    } oses[] = {
        {0x00000, "Unknown OS"},
        {0x10000, "MS-DOS"},
        {0x10001, "16-bit windows running on MS-DOS"},
        {0x10004, "Win32 API running on MS-DOS"},
        {0x20000, "16-bit OS/2"},
        {0x20002, "16-bit Presentation manager running on 16-bit OS/2"},
        {0x30000, "32-bit OS/2"},
        {0x40000, "Windows NT"},
        {0x40004, "Win32 API on Windows NT"},
        {0x00004, ""},
        {0x30004, ""},
        {0x50000, ""},
    };
    for (const auto& o : oses)
        EXPECT_EQ(o.text, FileOSText(o.os)) << std::hex << o.os;

    const struct {
        unsigned long type, subtype;
        const char* text;
    } types[] = {
        {0, 7, "Unknown type"},        {1, 0, "Application"},
        {2, 3, "Dynamic link library"}, {3, 0, "Unknown driver"},
        {3, 1, "Printer driver"},      {3, 2, "Keyboard driver"},
        {3, 3, "Language driver"},     {3, 4, "Display driver"},
        {3, 5, "Mouse driver"},        {3, 6, "Network driver"},
        {3, 7, "System driver"},       {3, 8, "Installable driver"},
        {3, 9, "Sound driver"},        {3, 10, ""},
        {3, 11, ""},                   {4, 0, "Unknown font"},
        {4, 1, "Raster font"},         {4, 2, "Vector font"},
        {4, 3, "Truetype font"},       {4, 4, ""},
        {5, 0, "Virtual device"},      {6, 0, ""},
        {7, 1, "Static link library"}, {8, 0, ""},
    };
    for (const auto& t : types)
        EXPECT_EQ(t.text, FileTypeText(t.type, t.subtype)) << t.type << "/" << t.subtype;
}

TEST(VersionResourceFacts, VersionTextAndQueryPaths)
{
    EXPECT_EQ("6.1.8637.0", FixedVersionText(0x00060001, 0x21BD0000));
    EXPECT_EQ("65535.0.1.65535", FixedVersionText(0xFFFF0000, 0x0001FFFF));
    EXPECT_EQ("\\StringFileInfo\\040904b0\\CompanyName", StringFileInfoQuery(0x04B00409, "CompanyName"));
    EXPECT_EQ("\\StringFileInfo\\000004e4\\FileVersion", StringFileInfoQuery(0x04E40000, "FileVersion"));
}

TEST(CRuntimeVersion, ParsedAsLeadingNumbersAndComparedWith6_0_8797)
{
    const struct {
        const char* text;
        int major, minor, build;
        bool recent;
    } cases[] = {
        {"6.0.8797.0", 6, 0, 8797, true},
        {"6.0.8796.0", 6, 0, 8796, false},
        {"6.1.0.0", 6, 1, 0, true},
        {"6.00.8337.0", 6, 0, 8337, false},
        {"7.0.2600.0 (xpclient.010817-1148)", 7, 0, 2600, true},
        {"5.9.9999", 5, 9, 9999, false},
        {"6", 6, 6, 6, true},           // no dot: the one number three times
        {"6.0", 6, 0, 0, false},        // "0" cut after no dot stays "0"
        {"", 0, 0, 0, false},
        {"v6.1.0", 0, 1, 0, false},     // no leading digits
        {" 6.0. 9000", 6, 0, 9000, true},
        {"-6.-1.8797", -6, -1, 8797, false},
        {"99999999999.0.0", INT_MAX, 0, 0, true},
    };
    for (const auto& c : cases) {
        const CRuntimeVersion v = ParseCRuntimeVersion(c.text);
        EXPECT_EQ(c.major, v.major) << c.text;
        EXPECT_EQ(c.minor, v.minor) << c.text;
        EXPECT_EQ(c.build, v.build) << c.text;
        EXPECT_EQ(c.recent, IsCRuntimeVersionRecent(v)) << c.text;
    }
}
