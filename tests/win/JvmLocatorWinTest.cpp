// The locator against a real registry and real folders.
#include "java/JvmLocator.h"
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

using harness::RegistryStage;

namespace {

// Paths here carry no root name. FindHighestVersion hands back keys in the same form, so the tests
// can compare its result with kJre plus a subkey.
const std::string kJre = "Software\\JavaSoft\\Java Runtime Environment";

// A folder with the launchers named, removed at the end.
class JavaHome {
public:
    // Only the presence of a launcher counts, so each one is an empty file. The bin folder is made
    // even for an empty list, which gives a home without any launcher.
    explicit JavaHome(const std::vector<std::string>& launchers)
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        // GetTempPathA ends its path with a backslash. The process id keeps parallel runs apart
        // and the counter keeps the homes of one test apart.
        m_dir = std::string(temp) + "jvmhome-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(s_count++);
        CreateDirectoryA(m_dir.c_str(), nullptr);
        CreateDirectoryA((m_dir + "\\bin").c_str(), nullptr);
        for (const std::string& l : launchers) {
            m_files.push_back(m_dir + "\\bin\\" + l);
            // The file is opened without sharing, so the handle is closed at once; left open, it
            // would block others from opening the file and the destructor from deleting it.
            CloseHandle(CreateFileA(m_files.back().c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, 0, nullptr));
        }
    }
    // RemoveDirectoryA takes only empty folders, hence the order: files, then bin, then the home
    // itself.
    ~JavaHome()
    {
        for (const std::string& f : m_files)
            DeleteFileA(f.c_str());
        RemoveDirectoryA((m_dir + "\\bin").c_str());
        RemoveDirectoryA(m_dir.c_str());
    }
    const std::string& Dir() const { return m_dir; }

private:
    static int s_count;
    std::string m_dir;
    std::vector<std::string> m_files;
};
int JavaHome::s_count = 0;

}  // namespace

TEST(JvmLocator, WalkIsDepthFirstAndTheFirstOfEqualVersionsWins)
{
    RegistryStage registry;
    registry.SetString(HKEY_LOCAL_MACHINE, kJre + "\\1.3", "JavaHome", "C:\\Java\\jre1.3.1");
    // No home of its own, but a subkey with 1.4.2, visited before the sibling.
    registry.SetString(HKEY_LOCAL_MACHINE, kJre + "\\1.4\\Sub", "JavaHome", "C:\\Java\\j2re1.4.2_05");
    // The same home as under 1.4\Sub, so the same version. It is visited later, and an equal
    // version does not replace the one already found.
    registry.SetString(HKEY_LOCAL_MACHINE, kJre + "\\1.4.2_05", "JavaHome", "C:\\Java\\j2re1.4.2_05");

    CJvmLocator locator;
    std::string best;
    // The key name Sub holds no version, so the number comes from the JavaHome text: j2re1.4.2_05
    // gives 142, with the update number 05 left out.
    EXPECT_EQ(142, locator.FindHighestVersion("Sun", "jre", best));
    EXPECT_EQ(kJre + "\\1.4\\Sub", best);

    registry.SetString(HKEY_LOCAL_MACHINE, kJre + "\\1.5.0", "JavaHome", "C:\\Java\\jre1.5.0");
    best.clear();
    // Vendor and product match in any case, and BORLAND is looked up under the same JavaSoft key
    // as Sun. 150 beats the 142 still in the registry.
    EXPECT_EQ(150, locator.FindHighestVersion("BORLAND", "JRE", best));
    EXPECT_EQ(kJre + "\\1.5.0", best);

    // Nothing found: the best key is left as it was.
    best = "untouched";
    EXPECT_EQ(-1, locator.FindHighestVersion("IBM", "jdk", best));
    EXPECT_EQ(-1, locator.FindHighestVersion("Other", "JRE", best));
    EXPECT_EQ("untouched", best);
    registry.DeleteKey(HKEY_LOCAL_MACHINE, "Software\\JavaSoft");
}

TEST(JvmLocator, WalkUnderTheUserRootWhenTheMachineHasNoVendorKey)
{
    RegistryStage registry;
    registry.SetString(HKEY_CURRENT_USER, "Software\\IBM\\Java Development Kit\\1.6", "JavaHome",
                       "C:\\IBM\\jdk1.6.0");
    CJvmLocator locator;
    std::string best;
    EXPECT_EQ(160, locator.FindHighestVersion("ibm", "JDK", best));
    // The key found under the user root has the same form as a machine key, so the path alone does
    // not tell which root it belongs to.
    EXPECT_EQ("Software\\IBM\\Java Development Kit\\1.6", best);
    registry.DeleteKey(HKEY_CURRENT_USER, "Software\\IBM");
}

TEST(JvmLocator, CandidatesNeedALauncherAndLookupsDoNotFallBackAfterAMatch)
{
    JavaHome onlyJavaw({"javaw.exe"});
    JavaHome both({"java.exe", "javaw.exe"});
    JavaHome none({});
    RegistryStage registry;
    registry.SetString(HKEY_LOCAL_MACHINE, "Software\\SetupTest\\W", "JavaHome", onlyJavaw.Dir());
    registry.SetString(HKEY_LOCAL_MACHINE, "Software\\SetupTest\\B", "JavaHome", both.Dir());
    registry.SetString(HKEY_LOCAL_MACHINE, "Software\\SetupTest\\N", "JavaHome", none.Dir());
    registry.SetString(HKEY_LOCAL_MACHINE, "Software\\SetupTest\\NoHome", "Other", "x");

    CJvmLocator locator;
    locator.AddCandidate("SUN_JRE_142", "Software\\SetupTest\\W");
    locator.AddCandidate("SUN_JRE_150", "Software\\SetupTest\\B");
    locator.AddCandidate("SUN_JRE_160", "Software\\SetupTest\\N");       // no launcher
    locator.AddCandidate("SUN_JRE_170", "Software\\SetupTest\\NoHome");  // no JavaHome
    locator.AddCandidate("", "Software\\SetupTest\\B");
    locator.AddCandidate("SUN_JRE_180", "");
    // Of six calls two leave an entry, in the order of adding. An empty id or an empty key is
    // dropped just like a key without a usable home.
    ASSERT_EQ((std::vector<std::string>{"SUN_JRE_142", "SUN_JRE_150"}), locator.m_arrIDs);
    // The lists run in parallel: a candidate gets a slot for jview even when its home has none, so
    // one index fits them all.
    EXPECT_EQ(2u, locator.m_arrJviewExe.size());
    EXPECT_EQ("Software\\SetupTest\\W", locator.m_arrRegistryKeys[0]);

    EXPECT_EQ(onlyJavaw.Dir() + "\\bin\\javaw.exe", locator.GetJavawExecutable("sun_jre_142"));
    // The id matches, and its home has only javaw.exe. The answer is empty although another
    // candidate could supply java.exe.
    EXPECT_EQ("", locator.GetJavaExecutable("SUN_JRE_142"));
    // An unknown id may fall back to another candidate. The first one added has no java.exe, so
    // the second supplies it.
    EXPECT_EQ(both.Dir() + "\\bin\\java.exe", locator.GetJavaExecutable("SUN_JRE_999"));
    EXPECT_EQ("", locator.FindExecutable("SUN_JRE_150", "jview.exe"));

    locator.SetPreferredID("SUN_JRE_142");
    // An empty id does not clear the preference set before.
    locator.SetPreferredID("");
    EXPECT_EQ("SUN_JRE_142", locator.m_strPreferredID);
    EXPECT_EQ(onlyJavaw.Dir() + "\\bin\\javaw.exe", locator.GetJavawExecutable("x"));
}

TEST(JvmLocator, ReadRegistryStringFallsBackToTheUserAndReadsLongValuesWhole)
{
    RegistryStage registry;
    const std::string key = "Software\\SetupTest\\Read";
    registry.SetString(HKEY_LOCAL_MACHINE, key, "Machine", "m");
    registry.SetString(HKEY_CURRENT_USER, key, "User", "u");
    // Longer than MAX_PATH (260), so a read into a buffer of that size would cut it or fail.
    const std::string longValue(400, 'x');
    registry.SetString(HKEY_LOCAL_MACHINE, key, "Long", longValue);

    EXPECT_EQ("m", CJvmLocator::ReadRegistryString(key, "Machine"));
    // The key exists under the machine root too, only without this value: the fallback is decided
    // by the value, not by the key.
    EXPECT_EQ("u", CJvmLocator::ReadRegistryString(key, "User"));
    EXPECT_EQ(longValue, CJvmLocator::ReadRegistryString(key, "Long"));
    EXPECT_EQ("", CJvmLocator::ReadRegistryString(key, "Missing"));
    // A missing key reads the same as a missing value; the caller cannot tell them apart from the
    // result.
    EXPECT_EQ("", CJvmLocator::ReadRegistryString("Software\\SetupTest\\Nowhere", "Machine"));
}
