// Discovery of today's runtimes against a real registry and real folders:
// every vendor layout, both roots, both registry views, JAVA_HOME, stale keys
// and launcher stubs.
#include "java/RuntimeDiscovery.h"
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using harness::RegistryStage;

namespace {

// A folder tree of fake Java homes under the temporary folder, removed at the end.
class Homes {
public:
    // GetTempPathA returns a path ending in a backslash, so the name is simply appended; the
    // process id keeps runs at the same time apart.
    Homes()
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        m_root = std::string(temp) + "runtimes-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(m_root.c_str(), nullptr);
    }
    ~Homes() { harness::RemoveFolder(m_root + "\\"); }
    Homes(const Homes&) = delete;
    Homes& operator=(const Homes&) = delete;

    // A home with bin\<launchers> (copies of from, or empty files) and a
    // release file when one is given.
    std::string Add(const std::string& rel, const std::string& release,
                    const std::vector<std::string>& launchers = {"javaw.exe", "java.exe"},
                    const std::string& from = "")
    {
        const std::string home = m_root + "\\" + rel;
        std::string path;
        // Creates each prefix of the path in turn, as CreateDirectoryA makes one level only. For
        // C:\T\r\a it tries C:, C:\T, C:\T\r, C:\T\r\a and C:\T\r\a\bin. Failures for levels that
        // exist are ignored. At the last level find gives npos, so substr returns the whole path
        // and the loop ends after that folder is made.
        for (std::string::size_type at = 0; at != std::string::npos;) {
            at = (home + "\\bin").find('\\', at + 1);
            path = (home + "\\bin").substr(0, at);
            CreateDirectoryA(path.c_str(), nullptr);
        }
        // Without from the launcher is an empty file: it exists by name but has no PE header or
        // version resource to read.
        for (const std::string& l : launchers) {
            const std::string file = home + "\\bin\\" + l;
            if (!from.empty())
                CopyFileA(from.c_str(), file.c_str(), FALSE);
            else
                Write(file, "");
        }
        if (!release.empty())
            Write(home + "\\release", release);
        return home;
    }
    // Creates nothing. With an empty rel it gives the root with its trailing backslash, which the
    // first test uses as a prefix check.
    std::string Missing(const std::string& rel) const { return m_root + "\\" + rel; }

private:
    static void Write(const std::string& file, const std::string& content)
    {
        HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        // The file is opened with no sharing, so it must be closed before discovery can read it.
        CloseHandle(h);
    }
    std::string m_root;
};

// Builds the text of a release file. An empty arch or implementor leaves its whole line out, so
// discovery has to find that fact elsewhere: Release("17.0.9", "", "BellSoft") yields only the
// JAVA_VERSION and IMPLEMENTOR lines.
std::string Release(const char* version, const char* arch, const char* implementor)
{
    std::string text = std::string("JAVA_VERSION=\"") + version + "\"\r\n";
    if (*arch)
        text += std::string("OS_ARCH=\"") + arch + "\"\r\n";
    if (*implementor)
        text += std::string("IMPLEMENTOR=\"") + implementor + "\"\r\n";
    return text;
}

// Sets an environment variable of this process, as the C runtime sees it,
// for the test's lifetime.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const std::string& value) : m_name(name)
    {
        // The old value is copied before _putenv, which may invalidate the pointer from getenv. It
        // is stored ready to be put back; for a variable that was not set, the stored "NAME="
        // makes _putenv remove it again.
        if (const char* old = std::getenv(name))
            m_old = std::string(name) + "=" + old;
        else
            m_old = std::string(name) + "=";
        _putenv((std::string(name) + "=" + value).c_str());
    }
    ~EnvironmentValue() { _putenv(m_old.c_str()); }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    const char* m_name;
    std::string m_old;
};

// Writing below this key reaches the 32-bit view of HKLM\Software from a 64-bit process. The
// expected origins show such entries as "HKLM (32-bit) Software\..." without this part.
const std::string kW32 = "Software\\Wow6432Node\\";

}  // namespace

// Lays out fake homes, registers them in the registry and JAVA_HOME, runs discovery and the
// choice, then compares the candidates by home with a table. Homes differ in which facts their
// release file, launcher or key supplies, so each row also pins where a missing version,
// architecture or vendor is taken from.
TEST(RuntimeDiscovery, FindsExactlyTheRealOnesOfEveryLayout)
{
    ASSERT_TRUE(IsWindows64());  // a 64-bit build is on 64-bit Windows by definition
    Homes homes;
    const std::string pe = harness::BinDir() + "fakeprog.exe";
    const std::string temurin = homes.Add("temurin17", Release("17.0.9", "amd64", "Eclipse Adoptium"));
    const std::string liberica = homes.Add("liberica17x86", Release("17.0.9", "", "BellSoft"));
    const std::string zulu = homes.Add("zulu11", Release("11.0.21", "", "Azul Systems, Inc."),
                                       {"javaw.exe", "java.exe"}, pe);
    const std::string microsoft = homes.Add("ms21", "");
    const std::string semeru = homes.Add("semeru11", Release("11.0.20.1", "amd64", "IBM Corporation"));
    // This release file has unquoted values and bare line feeds, unlike those from Release, and
    // must be read all the same.
    const std::string sap = homes.Add("sap17", "JAVA_VERSION=17.0.8\nOS_ARCH=amd64\n",
                                      {"javaw.exe", "java.exe", "javac.exe"});
    const std::string adopt8 = homes.Add("adopt8", "");
    // Its release file names no implementor, so the expected vendor comes from the registry
    // layout, while version and architecture come from the file.
    const std::string foundation = homes.Add("ef11", Release("11.0.12", "amd64", ""));
    const std::string oracle21 = homes.Add("oracle21", Release("21.0.1", "amd64", "Oracle Corporation"));
    // Only java.exe is present here, and the home must still count as real: javaw.exe is not
    // required.
    const std::string ibm = homes.Add("ibm16", "", {"java.exe"});
    // Both launchers exist in this folder, yet the table expects it not to be real, so the
    // presence of launchers alone must not be enough.
    const std::string stub =
        homes.Add("Common Files\\Oracle\\Java\\javapath", "", {"javaw.exe", "java.exe"});
    // Here java.exe is a copy of a DLL that has a version resource, the source of the 6.1.863
    // expected below.
    const std::string fromEnv = homes.Add("env6", "", {"java.exe"},
                                          harness::BinDir() + "ver_notranslation.dll");

    RegistryStage r;
    const HKEY lm = HKEY_LOCAL_MACHINE;
    // The trailing backslash has to be trimmed before homes are compared; otherwise this entry and
    // the JavaSoft one would count as two runtimes.
    r.SetString(lm, "Software\\Eclipse Adoptium\\JDK\\17.0.9.9\\hotspot\\MSI", "Path", temurin + "\\");
    // Its optional JavaSoft keys name the same home: one runtime.
    r.SetString(lm, "Software\\JavaSoft\\JDK\\17.0.9", "JavaHome", temurin);
    r.SetString(lm, kW32 + "BellSoft\\Liberica\\jdk-17", "InstallationPath", liberica);
    r.SetString(HKEY_CURRENT_USER, "Software\\Azul Systems\\Zulu\\zulu-11", "InstallationPath", zulu);
    r.SetString(lm, "Software\\Microsoft\\JDK\\21.0.1.12\\hotspot\\MSI", "Path", microsoft);
    r.SetString(lm, "Software\\Semeru\\JRE\\11.0.20.1\\openj9\\MSI", "Path", semeru);
    // The value is stored in quotes, but the home is expected without them. The key says only 17,
    // so 17.0.8 must come from the release file.
    r.SetString(lm, "Software\\SapMachine\\JDK\\17", "JavaHome", "\"" + sap + "\"");
    r.SetString(lm, kW32 + "AdoptOpenJDK\\JRE\\8.0.392.8\\hotspot\\MSI", "Path", adopt8);
    r.SetString(HKEY_CURRENT_USER, "Software\\Eclipse Foundation\\JDK\\11.0.12.7\\openj9\\MSI", "Path",
                foundation);
    r.SetString(lm, "Software\\JavaSoft\\JDK\\21", "JavaHome", oracle21);
    r.SetString(lm, kW32 + "IBM\\Java2 Runtime Environment\\1.6.0", "JavaHome", ibm);
    // Left behind by an uninstaller, and the launcher stubs.
    r.SetString(lm, "Software\\JavaSoft\\Java Runtime Environment\\1.8.0_392", "JavaHome",
                homes.Missing("jre1.8.0_392"));
    r.SetString(lm, kW32 + "JavaSoft\\JRE\\1.8.0_391", "JavaHome", stub);
    // A key without its value is no candidate at all.
    r.SetString(lm, "Software\\Microsoft\\JDK\\17.0.1\\hotspot\\MSI", "Other", "x");
    EnvironmentValue javaHome("JAVA_HOME", fromEnv + "\\");

    std::vector<RuntimeCandidate> found = DiscoverRuntimes();
    // Homes from version 6 to 21, both x86 and amd64, must all pass this requirement, so that a
    // verdict other than Passed or Chosen below marks a home that is not real.
    ChooseRuntime(found, MakeRuntimeRequirement(-1, -1, -1, true, "ANY", "JRE", ""), true);

    struct Seen {
        std::string origin, version, arch, vendor;
        bool real;
    };
    std::map<std::string, Seen> seen;
    for (const RuntimeCandidate& c : found) {
        // Nothing else on this machine may count.
        ASSERT_EQ(0u, c.home.find(homes.Missing(""))) << c.home << " from " << c.origin;
        // Seen is keyed by home, so a second candidate for the same home would silently overwrite
        // the first; this stops the test instead.
        ASSERT_EQ(0u, seen.count(c.home)) << c.home;
        // Passed and Chosen are folded into one flag, so the table does not depend on which
        // candidate wins the choice.
        seen[c.home] = {c.origin, JavaVersionText(c.version), ArchText(c.arch), c.vendor,
                        c.verdict == RuntimeVerdict::Passed || c.verdict == RuntimeVerdict::Chosen};
    }
    const struct {
        std::string home;
        const char* origin;
        const char* version;
        const char* arch;
        const char* vendor;
        bool real;
    } expected[] = {
        {temurin, "HKLM (64-bit) Software\\Eclipse Adoptium\\JDK\\17.0.9.9\\hotspot\\MSI", "17.0.9",
         "amd64", "Eclipse Adoptium", true},
        // The 32-bit view tells the architecture the release file leaves out.
        {liberica, "HKLM (32-bit) Software\\BellSoft\\Liberica\\jdk-17", "17.0.9", "x86", "BellSoft", true},
        // The user root tells none: the launcher's PE header does.
        {zulu, "HKCU Software\\Azul Systems\\Zulu\\zulu-11", "11.0.21", "amd64", "Azul Systems, Inc.", true},
        // No release file: the version from the key, the vendor from its layout.
        {microsoft, "HKLM (64-bit) Software\\Microsoft\\JDK\\21.0.1.12\\hotspot\\MSI", "21.0.1", "amd64",
         "Microsoft", true},
        {semeru, "HKLM (64-bit) Software\\Semeru\\JRE\\11.0.20.1\\openj9\\MSI", "11.0.20", "amd64",
         "IBM Corporation", true},
        {sap, "HKLM (64-bit) Software\\SapMachine\\JDK\\17", "17.0.8", "amd64", "SAP SE", true},
        {adopt8, "HKLM (32-bit) Software\\AdoptOpenJDK\\JRE\\8.0.392.8\\hotspot\\MSI", "8.0.392", "x86",
         "Eclipse Adoptium", true},
        {foundation, "HKCU Software\\Eclipse Foundation\\JDK\\11.0.12.7\\openj9\\MSI", "11.0.12", "amd64",
         "Eclipse Adoptium", true},
        {oracle21, "HKLM (64-bit) Software\\JavaSoft\\JDK\\21", "21.0.1", "amd64", "Oracle Corporation",
         true},
        {ibm, "HKLM (32-bit) Software\\IBM\\Java2 Runtime Environment\\1.6.0", "6.0.0", "x86", "IBM", true},
        // The version resource of bin\java.exe when nothing else tells.
        {fromEnv, "JAVA_HOME", "6.1.863", "amd64", "", true},
        {homes.Missing("jre1.8.0_392"),
         "HKLM (64-bit) Software\\JavaSoft\\Java Runtime Environment\\1.8.0_392", "8.0.392", "amd64",
         "Oracle", false},
        {stub, "HKLM (32-bit) Software\\JavaSoft\\JRE\\1.8.0_391", "8.0.391", "x86", "Oracle", false},
    };
    for (const auto& e : expected) {
        // Must come before the lookup: operator[] would insert an empty entry for a missing home
        // and so upset the size comparison after the loop.
        ASSERT_EQ(1u, seen.count(e.home)) << e.home;
        const Seen& s = seen[e.home];
        EXPECT_EQ(e.origin, s.origin) << e.home;
        EXPECT_EQ(e.version, s.version) << e.home;
        EXPECT_EQ(e.arch, s.arch) << e.home;
        EXPECT_EQ(e.vendor, s.vendor) << e.home;
        EXPECT_EQ(e.real, s.real) << e.home;
    }
    // Every row was found above, so equal sizes mean that discovery reported no further home.
    EXPECT_EQ(sizeof expected / sizeof *expected, seen.size());

    // The home registered twice carries both vendors.
    for (const RuntimeCandidate& c : found) {
        if (c.home == temurin) {
            // The families are bit flags merged when two keys name one home; comparing for
            // equality also rules out any other family.
            EXPECT_EQ(static_cast<unsigned>(kFamilyTemurin | kFamilyJavaSoft), c.families);
            EXPECT_TRUE(c.machine);
        }
        if (c.home == sap) {
            // This is the one home that was given a javac.exe.
            EXPECT_TRUE(c.hasJavac);
        }
    }
}

TEST(RuntimeDiscovery, RegistryPathsAreTidiedAndHomesDescribed)
{
    RegistryStage r;
    const std::string key = "Software\\SetupTest\\Paths";
    // The stored value is "C:\Java\jdk\\" including its quotes: both the quotes and the two
    // trailing backslashes must go.
    r.SetString(HKEY_CURRENT_USER, key, "Quoted", "\"C:\\Java\\jdk\\\\\"");
    r.SetString(HKEY_CURRENT_USER, key, "Root", "C:\\");
    EXPECT_EQ("C:\\Java\\jdk", ReadRegistryPath(HKEY_CURRENT_USER, 0, key, "Quoted"));
    // Trimming makes no exception for a drive root. C: alone means the current directory on that
    // drive, so it names the root again only once a backslash follows.
    EXPECT_EQ("C:", ReadRegistryPath(HKEY_CURRENT_USER, 0, key, "Root"));
    // A value that does not exist reads as an empty string, the same as an empty path.
    EXPECT_EQ("", ReadRegistryPath(HKEY_CURRENT_USER, 0, key, "Missing"));

    Homes homes;
    const std::string home = homes.Add("described", Release("1.8.0_392", "x86", "Temurin"));
    // No registry key is involved here and the launchers are empty files, so version, architecture
    // and vendor are those of the release file. The trailing backslash must not show up in home.
    const RuntimeCandidate c = DescribeJavaHome(home + "\\");
    EXPECT_EQ(home, c.home);
    EXPECT_TRUE(c.hasJavaw && c.hasJava);
    EXPECT_EQ("8.0.392", JavaVersionText(c.version));
    EXPECT_EQ(JavaArch::X86, c.arch);
    EXPECT_EQ("Temurin", c.vendor);
    // A folder that does not exist still yields a candidate, with no launchers and an unknown
    // version, so callers must look at these fields.
    const RuntimeCandidate none = DescribeJavaHome(homes.Missing("nothing"));
    EXPECT_FALSE(none.hasJava || none.hasJavaw);
    EXPECT_FALSE(none.version.Known());
}
