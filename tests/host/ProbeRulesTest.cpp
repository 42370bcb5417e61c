/*
 * Checks the pure functions that turn raw system figures into ids, names and texts: Windows
 * versions, processor, memory, drives and version resources. The figures are passed in as plain
 * arguments, so old and new systems can be tested on one host. Windows figures go through a
 * classifier to a verdict, whose id then selects a table entry, a token for the list of allowed
 * systems and the start and installer rules. The newer classifier is held against the older one
 * wherever both must agree. The tests share only constant data and one helper, so their order does
 * not matter.
 */
#include "probe/SystemFacts.h"
#include "probe/VersionRules.h"
#include "probe/WindowsVersion.h"
#include "process/PrerequisiteRules.h"
#include "process/StartRules.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Expected in place of a name where the verdict leaves the name unset. It must differ from every
// real system name, or a row could not tell the two outcomes apart.
const char kKeep[] = "<kept>";

// Folds the flag and the name into one string, so that a single comparison covers both. The name
// is looked at only when the flag says that it was set.
std::string NameOf(const WindowsVersionVerdict& v)
{
    return v.setsName ? v.name : kKeep;
}

}  // namespace

TEST(WindowsVersionRules, ClassifiesEveryKnownSystem)
{
    const struct {
        unsigned platform, major, minor, build;
        // The registry's version text, which matters only for some figures. With 4.90.3000 in the
        // registry, figures 4.90 build 3000 mean ME; with an empty text the same figures mean 98
        // SE.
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
    // Two rows carry extra high bits in the build: 0x040003B6 has the low half 0x03B6, which is
    // 950, and 0x040A08AE has 0x08AE, which is 2222. They must be classified like the plain builds
    // 950 and 2222.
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
    // The registry is wanted only in the Windows family, and there not for 4.0 or 3.95. This fits
    // the classifier row for 3.95, which stays 95B although its registry text reads 4.90.
    EXPECT_FALSE(NeedsVersionNumber(kPlatformWindows, 4, 0));
    EXPECT_FALSE(NeedsVersionNumber(kPlatformWindows, 3, 95));
    EXPECT_TRUE(NeedsVersionNumber(kPlatformWindows, 4, 10));
    EXPECT_TRUE(NeedsVersionNumber(kPlatformWindows, 4, 90));
    EXPECT_FALSE(NeedsVersionNumber(kPlatformNT, 4, 10));
    EXPECT_FALSE(NeedsVersionNumber(kPlatformWin32s, 4, 10));
}

TEST(WindowsVersionRules, AllowedListIsNormalisedAndSearchedAsPlainText)
{
    // Normalising removes blanks, tabs and line ends and turns letters into capitals. Separators
    // stay as they are, whether comma or semicolon, because the later search does not split the
    // list.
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
    // The list is normalised before the search, since tokens are in capitals and without blanks.
    // "xp, 2000" becomes "XP,2000", in which both XP and 2000 are found, and "XP2000" works just
    // as well without a separator.
    for (const auto& c : cases)
        EXPECT_EQ(c.allowed, IsVersionInAllowedList(c.id, NormaliseAllowedList(c.list)))
            << c.list << " / " << c.id;

    // Indexed directly by id, so the order here must follow that of the ids, and a new id in this
    // range needs its own entry. The empty tokens belong to the systems that pass whatever the
    // list says.
    const char* tokens[] = {"", "", "95", "95B", "98", "98SE", "", "NT35", "NT40", "2000", "XP",
                            "2003", "VISTA"};
    for (int id = WV_UNKNOWN; id <= WV_VISTA; ++id)
        EXPECT_EQ(tokens[id], AllowedListToken(id)) << id;
}

TEST(NewerWindowsRules, ClassifiesRealFiguresAndProductType)
{
    // Short names keep each row on one line. A domain controller is expected to be classified like
    // any other server.
    const unsigned ws = kProductWorkstation, srv = kProductServer, dc = kProductDomainController;
    const struct {
        // Where major and minor are the same, the build draws the line: for 10.0 on a workstation,
        // 21999 is still Windows 10 and 22000 is Windows 11. On servers a build between two
        // releases belongs to the earlier one, so 18363 is Server 2019 and 25398 is Server 2022.
        unsigned major, minor, build, productType;
        int id;
        const char* name;
        const char* token;
    } cases[] = {
        {6, 0, 6002, ws, WV_VISTA, "Microsoft\xAE Windows Vista(TM)", "VISTA"},
        {6, 0, 6003, srv, WV_2008, "Microsoft\xAE Windows Server 2008(TM)", "SERVER2008R1"},
        {6, 0, 6001, dc, WV_2008, "Microsoft\xAE Windows Server 2008(TM)", "SERVER2008R1"},
        {6, 1, 7601, ws, WV_7, "Microsoft\xAE Windows 7(TM)", "WIN7"},
        {6, 1, 7601, srv, WV_2008R2, "Microsoft\xAE Windows Server 2008 R2(TM)", "SERVER2008R2"},
        {6, 2, 9200, ws, WV_8, "Microsoft\xAE Windows 8(TM)", "WIN80"},
        {6, 2, 9200, srv, WV_2012, "Microsoft\xAE Windows Server 2012(TM)", "SERVER2012R1"},
        {6, 3, 9600, ws, WV_81, "Microsoft\xAE Windows 8.1(TM)", "WIN81"},
        {6, 3, 9600, dc, WV_2012R2, "Microsoft\xAE Windows Server 2012 R2(TM)", "SERVER2012R2"},
        {10, 0, 10240, ws, WV_10, "Microsoft\xAE Windows 10(TM)", "WIN10"},
        {10, 0, 19045, ws, WV_10, "Microsoft\xAE Windows 10(TM)", "WIN10"},
        {10, 0, 21999, ws, WV_10, "Microsoft\xAE Windows 10(TM)", "WIN10"},
        {10, 0, 19045, 0, WV_10, "Microsoft\xAE Windows 10(TM)", "WIN10"},  // type unknown
        {10, 0, 22000, ws, WV_11, "Microsoft\xAE Windows 11(TM)", "WIN11"},
        {10, 0, 26100, ws, WV_11, "Microsoft\xAE Windows 11(TM)", "WIN11"},
        {10, 0, 10586, srv, WV_2016, "Microsoft\xAE Windows Server 2016(TM)", "SERVER2016"},
        {10, 0, 14393, srv, WV_2016, "Microsoft\xAE Windows Server 2016(TM)", "SERVER2016"},
        {10, 0, 17763, srv, WV_2019, "Microsoft\xAE Windows Server 2019(TM)", "SERVER2019"},
        {10, 0, 18363, dc, WV_2019, "Microsoft\xAE Windows Server 2019(TM)", "SERVER2019"},
        {10, 0, 20348, srv, WV_2022, "Microsoft\xAE Windows Server 2022(TM)", "SERVER2022"},
        {10, 0, 25398, srv, WV_2022, "Microsoft\xAE Windows Server 2022(TM)", "SERVER2022"},
        {10, 0, 26100, srv, WV_2025, "Microsoft\xAE Windows Server 2025(TM)", "SERVER2025"},
        {10, 0, 26100, dc, WV_2025, "Microsoft\xAE Windows Server 2025(TM)", "SERVER2025"},
        // Beyond the table: named by the figures, admitted by every list.
        {10, 1, 30000, ws, WV_NEWER, "Microsoft\xAE Windows NT(TM) 10.1", ""},
        {11, 0, 30000, srv, WV_NEWER, "Microsoft\xAE Windows Server(TM) 11.0", ""},
        {6, 4, 9841, ws, WV_NEWER, "Microsoft\xAE Windows NT(TM) 6.4", ""},
        {7, 51, 1, ws, WV_NEWER, "Microsoft\xAE Windows NT(TM) 7.51", ""},  // not NT 3.51
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << "." << c.build << " type "
                                        << c.productType);
        // The registry text is left empty, because the figures and the product type alone must
        // settle these rows.
        const WindowsVersionVerdict v =
            ClassifyNewerWindows(kPlatformNT, c.major, c.minor, c.build, c.productType, "");
        EXPECT_EQ(c.id, v.id);
        EXPECT_EQ(c.name, NameOf(v));
        // The token is looked up with the id just computed rather than with the expected one, so
        // this follows the same path from figures to list entry as a real check would.
        EXPECT_EQ(c.token, AllowedListToken(v.id));
    }
}

TEST(NewerWindowsRules, OlderSystemsAreClassifiedAsBefore)
{
    // NT before 6.0 and every system of the other platforms, whatever figures
    // they report.
    for (unsigned platform : {0u, 1u, 2u, 5u})
        for (unsigned major : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 10u})
            for (unsigned minor : {0u, 1u, 2u, 10u, 51u, 90u})
                for (unsigned build : {950u, 1111u, 2222u, 3000u})
                    for (const char* number : {"", "4.90.3000"}) {
                        // From NT 6.0 on the two classifiers differ by design and cannot be
                        // compared. For 6.1 the older one says Vista where the newer one says
                        // Windows 7 or Server 2008 R2; for 10.0 the older one says unknown.
                        if (platform == kPlatformNT && major >= 6)
                            continue;
                        SCOPED_TRACE(testing::Message() << platform << " " << major << "." << minor
                                                        << "." << build << " '" << number << "'");
                        const WindowsVersionVerdict before =
                            ClassifyWindowsVersion(platform, major, minor, build, number);
                        // Passing the server type shows that the product type has no influence on
                        // these systems. Were it consulted too early, names or ids would differ
                        // from those of the older classifier, which does not take it.
                        const WindowsVersionVerdict now =
                            ClassifyNewerWindows(platform, major, minor, build, kProductServer, number);
                        EXPECT_EQ(before.id, now.id);
                        EXPECT_EQ(NameOf(before), NameOf(now));
                    }
}

TEST(NewerWindowsRules, TableAndTokens)
{
    // An assertion that ends the test, because the loops below use this count as the bound for
    // indexing the table. It also requires WV_NEWER to remain the last id, so new systems go in
    // before it.
    ASSERT_EQ(WV_NEWER + 1, kWindowsVersionCount);
    for (int id = 0; id < kWindowsVersionCount; ++id) {
        const WindowsVersionEntry& e = kWindowsVersionTable[id];
        // Each entry must sit at the index equal to its id. An entry inserted out of order would
        // give systems the name and token of a neighbour.
        EXPECT_EQ(id, e.id);
        // Exactly the ids after Vista are marked, so an id added at the end of the known systems
        // needs the mark as well.
        EXPECT_EQ(id > WV_VISTA, e.optIn) << id;
        // WV_NEWER is left out because it has no token, and its name is built from the figures, as
        // in "Windows NT(TM) 10.1".
        if (e.optIn && id != WV_NEWER) {
            EXPECT_NE(std::string(), e.token) << id;
            const std::string name = e.name;
            EXPECT_EQ(0u, name.find("Microsoft\xAE Windows ")) << id;
            // Names of marked systems end directly in (TM). Some older names have a blank after
            // it, which is why they are not held to this.
            EXPECT_EQ("(TM)", name.substr(name.size() - 4)) << id;
        }
    }
    // The list is searched as plain text: no token of today's systems may
    // occur inside another token, nor an old token inside a new one, or
    // listing one system would admit another. (Old tokens inside old ones,
    // 98 in 98SE and 95 in 95B, are as they have always been.)
    for (int a = 0; a < kWindowsVersionCount; ++a)
        for (int b = 0; b < kWindowsVersionCount; ++b) {
            // Both loops run over the whole table, so each pair is tried in both directions.
            // SERVER2008R1 and SERVER2008R2 pass, whereas a bare SERVER2008 would be found inside
            // SERVER2008R2.
            const std::string inner = kWindowsVersionTable[a].token;
            const std::string outer = kWindowsVersionTable[b].token;
            // An empty token has to be skipped, since searching for an empty string succeeds at
            // position 0 in any text and would be reported as a clash.
            if (a == b || inner.empty() || outer.empty())
                continue;
            // One marked entry is enough for the pair to be checked. Only pairs of two older
            // tokens are exempt.
            if (kWindowsVersionTable[a].optIn || kWindowsVersionTable[b].optIn)
                EXPECT_EQ(std::string::npos, outer.find(inner)) << inner << " in " << outer;
        }

    // Blanks inside a name do no harm: "Server 2008 R2" becomes SERVER2008R2. A dot is kept,
    // however, so "Win 8.1" becomes WIN8.1, which does not contain WIN81 and admits nothing here.
    const struct {
        const char* list;
        int id;
        bool allowed;
    } cases[] = {
        {"WIN10", WV_10, true},     {"WIN10", WV_7, false},     {"WIN10", WV_81, false},
        {"WIN10", WV_11, false},    {"WIN10", WV_VISTA, false}, {"vista", WV_7, false},
        {"vista", WV_2008, false},  {"Win 10, Win 11", WV_11, true},
        {"Server 2008 R2", WV_2008R2, true}, {"Server 2008 R2", WV_2008, false},
        {"WIN81", WV_8, false},     {"WIN80", WV_81, false},    {"Win 8.1", WV_81, false},
        {"xp", WV_NEWER, true},     // newer than the table: admitted like an unknown system
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.allowed, IsVersionInAllowedList(c.id, NormaliseAllowedList(c.list)))
            << c.list << " / " << c.id;
}

TEST(NewerWindowsRules, EveryOtherRuleTreatsThemAsVista)
{
    // The expected values are what the rules answer for Vista, not fixed results, so a changed
    // rule for Vista must hold for these ids too. A rule that tests for Vista by equality would
    // fail here.
    for (int id = WV_7; id <= WV_NEWER; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(IsNtFamily(WV_VISTA), IsNtFamily(id));
        EXPECT_EQ(IsWin9x(WV_VISTA), IsWin9x(id));
        // Both settings are tried, because the way of starting a program may depend on the
        // preference as well as on the system.
        for (bool preferShell : {false, true})
            EXPECT_EQ(ChooseStartWay(WV_VISTA, preferShell), ChooseStartWay(id, preferShell));
        EXPECT_EQ(WindowsInstallerRedistributable(WV_VISTA), WindowsInstallerRedistributable(id));
    }
}

TEST(NewerWindowsRules, VersionTextProductTypeAndArchitecture)
{
    EXPECT_EQ("10.0.19045", WindowsVersionText(kPlatformNT, 10, 0, 19045));
    EXPECT_EQ("6.1.7601", WindowsVersionText(kPlatformNT, 6, 1, 7601));
    // Here too the build is cut to its low 16 bits, so 0x040A08AE is written as 2222.
    EXPECT_EQ("4.10.2222", WindowsVersionText(kPlatformWindows, 4, 10, 0x040A08AE));

    // A domain controller is reported as a server. Types outside the three known ones give an
    // empty text rather than a guess.
    EXPECT_EQ("workstation", ProductTypeText(kProductWorkstation));
    EXPECT_EQ("server", ProductTypeText(kProductServer));
    EXPECT_EQ("server", ProductTypeText(kProductDomainController));
    EXPECT_EQ("", ProductTypeText(0));
    EXPECT_EQ("", ProductTypeText(4));

    // Machine and processor values are separate numberings that lead to the same words, so they
    // must not be exchanged: 0 is no known machine but is the x86 processor. Unknown values give
    // an empty text in both.
    EXPECT_EQ("x86", ArchitectureOfMachine(0x014C));
    EXPECT_EQ("x64", ArchitectureOfMachine(0x8664));
    EXPECT_EQ("ARM64", ArchitectureOfMachine(0xAA64));
    EXPECT_EQ("", ArchitectureOfMachine(0));
    EXPECT_EQ("x86", ArchitectureOfProcessor(0));
    EXPECT_EQ("x64", ArchitectureOfProcessor(9));
    EXPECT_EQ("ARM64", ArchitectureOfProcessor(12));
    EXPECT_EQ("", ArchitectureOfProcessor(6));  // Itanium
    EXPECT_EQ("", ArchitectureOfProcessor(0xFFFF));
}

TEST(ProcessorFacts, SpeedIsRoundedInDoublePrecision)
{
    // The result is not the nearest step: 1 gives 34 and 133 gives 134. The outcomes are uneven,
    // as 500 becomes 501 while 1200 stays 1200, so a change to the arithmetic can move single
    // rows. The largest int must come back unchanged instead of overflowing.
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
    // Cycles are divided by a million and the fraction is dropped: 731.4 becomes 731, and one
    // cycle short of a million gives 0.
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
        // Whole megabytes plus one, even when the size is already exact: 256 MB gives 257, and 0
        // bytes give 1.
        int ex;
        // Whole steps of 32 MB plus one more step. 256 MB is exactly 8 steps and so gives 9 times
        // 32, or 288, while 63.5 MB holds one full step and gives 64.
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
    // Indexed by the drive type number. Type 7, past the named kinds, falls back to unknown, and
    // the spelling of each word is part of the result.
    const char* kinds[] = {"unknown", "unknown", "removeable", "harddisk",
                           "network", "removeable", "harddisk", "unknown"};
    for (unsigned type = 0; type < 8; ++type)
        EXPECT_EQ(kinds[type], DriveKindWord(type)) << type;

    // This byte count does not fit in 32 bits, so the size has to be handled as a 64-bit value.
    // Partial megabytes are dropped, which makes 1048575 bytes 0 MB.
    EXPECT_EQ(3072, BytesToMB(3221225472LL));
    EXPECT_EQ(0, BytesToMB(1048575));
    EXPECT_EQ(1, BytesToMB(1048576));
    EXPECT_EQ(0, BytesToMB(0));

    // Only the first character counts: it is made a capital and followed by a colon and a
    // backslash. A share path therefore gives a backslash in place of the letter, and an empty
    // path stays empty.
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

    // Success outweighs the error code, which may be left over from an earlier call. After a
    // failure only code 21 makes the drive not ready.
    EXPECT_TRUE(IsDriveReadyAfterQuery(true, 0));
    EXPECT_TRUE(IsDriveReadyAfterQuery(true, 21));    // a stale code after success
    EXPECT_FALSE(IsDriveReadyAfterQuery(false, 21));  // ERROR_NOT_READY
    EXPECT_TRUE(IsDriveReadyAfterQuery(false, 3));    // other failures: ready, no figures
    EXPECT_TRUE(IsDriveReadyAfterQuery(false, 5));
}

TEST(VersionResourceFacts, OperatingSystemAndFileTypeTexts)
{
    // The whole value must match. 0x30000 and 0x40004 are both known, yet 0x30004 gives an empty
    // text although its halves occur in them. Zero is a known value with a text of its own.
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

    // The subtype matters only for drivers (3) and fonts (4); elsewhere it is ignored, as in 2/3.
    // Within those two, subtype 0 yields an "Unknown" text, while a number without an entry, such
    // as 3/10 or 4/4, yields an empty one.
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
    // Each 32-bit value holds two parts, the high half first: 0x00060001 gives 6.1 and 0x21BD0000
    // gives 8637.0.
    EXPECT_EQ("6.1.8637.0", FixedVersionText(0x00060001, 0x21BD0000));
    // The halves are unsigned, so 0xFFFF reads as 65535 and not as -1.
    EXPECT_EQ("65535.0.1.65535", FixedVersionText(0xFFFF0000, 0x0001FFFF));
    // The low half, the language, comes first in the path and the high half, the code page,
    // second: 0x04B00409 turns into 040904b0. Both are written as four lowercase hex digits with
    // leading zeros, as the next case shows with 000004e4.
    EXPECT_EQ("\\StringFileInfo\\040904b0\\CompanyName", StringFileInfoQuery(0x04B00409, "CompanyName"));
    EXPECT_EQ("\\StringFileInfo\\000004e4\\FileVersion", StringFileInfoQuery(0x04E40000, "FileVersion"));
}

TEST(CRuntimeVersion, ParsedAsLeadingNumbersAndComparedWith6_0_8797)
{
    // Each part is read as a leading number: blanks before it are skipped, a sign is accepted,
    // trailing text is ignored and a part without leading digits counts as 0. A number too large
    // for an int stops at INT_MAX.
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
        // Major decides first, then minor, then build. 6.1.0 is recent although its build 0 is
        // below 8797, and 5.9.9999 is not, in spite of its higher build.
        EXPECT_EQ(c.recent, IsCRuntimeVersionRecent(v)) << c.text;
    }
}
