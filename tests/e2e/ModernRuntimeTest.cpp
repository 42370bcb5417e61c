// A medium that asks for today's runtimes (FindModernRuntimes=1), on a
// machine with a 64-bit Temurin 17, a 64-bit Zulu 11 for the user alone, a
// stale Oracle 8 key and a 32-bit Liberica 17: which launcher starts, what
// it is told, and what the user reads when none will do. On 64-bit Windows
// (the x86_64 tier) Liberica is in the 32-bit view; on 32-bit Windows (the
// i686 tier) it is where that system keeps it, no 64-bit runtime can run,
// and a Wow6432Node key is only a key like any other, naming a 32-bit 21 that
// must not be found.
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

using namespace harness;

namespace {

const FakeRun* Launcher(const RunResult& r)
{
    for (const FakeRun& f : r.fakes)
        if (f.Name() == "java.exe" || f.Name() == "javaw.exe")
            return &f;
    return nullptr;
}

std::string Ini(const std::string& jvmKeys, const std::string& setupKeys = "")
{
    return "[Setup]\nExitImmediately=1\n" + setupKeys +
           "[Java]\nInstallerJar=setup*.jar\nClassPath=.\n"
           "[JVM]\nPath=.\\jre\nUseInstalledJVM=1\nRequiredVendor=ANY\nRequiredType=JRE\n" +
           jvmKeys;
}

// The machine of this file: homes in the medium folder, keys in the registry.
class Machine {
public:
    explicit Machine(const Medium& medium, bool delivered = true)
    {
        if (delivered)
            medium.AddFake("jre\\bin\\javaw.exe");
        medium.WriteFile("setup.jar", "jar");
        Home(medium, "temurin17", "17.0.9", "amd64", "Eclipse Adoptium");
        Home(medium, "zulu11", "11.0.21", "amd64", "Azul Systems, Inc.");
        Home(medium, "liberica17", "17.0.9", "x86", "BellSoft");
        const HKEY lm = HKEY_LOCAL_MACHINE;
        m_registry.SetString(lm, "Software\\Eclipse Adoptium\\JDK\\17.0.9.9\\hotspot\\MSI", "Path",
                             medium.Path("temurin17\\"));
        m_registry.SetString(HKEY_CURRENT_USER, "Software\\Azul Systems\\Zulu\\zulu-11",
                             "InstallationPath", medium.Path("zulu11"));
        m_registry.SetString(lm, "Software\\JavaSoft\\Java Runtime Environment\\1.8.0_392", "JavaHome",
                             "C:\\Program Files\\Java\\jre1.8.0_392");
        const std::string bellSoft = "Software\\BellSoft\\Liberica\\jdk-";
        const std::string wow = "Software\\Wow6432Node\\BellSoft\\Liberica\\jdk-";
        m_registry.SetString(lm, (Windows64() ? wow : bellSoft) + "17", "InstallationPath",
                             medium.Path("liberica17"));
        if (!Windows64()) {
            Home(medium, "liberica21", "21.0.1", "x86", "BellSoft");
            m_registry.SetString(lm, wow + "21", "InstallationPath", medium.Path("liberica21"));
        }
    }

private:
    static void Home(const Medium& medium, const std::string& rel, const char* version, const char* arch,
                     const char* implementor)
    {
        medium.AddFake(rel + "\\bin\\javaw.exe");
        medium.AddFake(rel + "\\bin\\java.exe");
        medium.WriteFile(rel + "\\release", std::string("IMPLEMENTOR=\"") + implementor +
                                                "\"\r\nJAVA_VERSION=\"" + version + "\"\r\nOS_ARCH=\"" +
                                                arch + "\"\r\n");
    }
    RegistryStage m_registry;
};

RunOptions WithoutJavaHome()
{
    RunOptions options;
    options.env = {{"JAVA_HOME", ""}};
    return options;
}

}  // namespace

TEST(ModernRuntimes, TheNewest64BitRuntimeStartsAndIsNamedToTheInstaller)
{
    Medium medium;
    Machine machine(medium);
    medium.WriteFile("setup.ini", Ini("FindModernRuntimes=1\nRequiredMajorVersion=1\n"
                                      "RequiredMinorVersion=8\nRequiredBuildVersion=0\n"
                                      "AllowHigherVersions=1\n"));
    RunResult r = RunMedium(medium, WithoutJavaHome());
    const FakeRun* run = Launcher(r);
    ASSERT_NE(nullptr, run) << r.Report();
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    EXPECT_EQ("true", PropertySent(run->argv, "com.orbelta.install.validlocaljvm"));
    EXPECT_EQ("17.0.9", PropertySent(run->argv, "com.orbelta.install.jvmversion"));
    if (Windows64()) {
        // At equal versions the 64-bit runtime.
        EXPECT_EQ(ShortPath(medium.Path("temurin17\\bin\\javaw.exe")), run->argv[0]);
        EXPECT_EQ("Eclipse Adoptium", PropertySent(run->argv, "com.orbelta.install.jvmvendor"));
        EXPECT_EQ("amd64", PropertySent(run->argv, "com.orbelta.install.jvmarch"));
    } else {
        // The only one that runs here.
        EXPECT_EQ(ShortPath(medium.Path("liberica17\\bin\\javaw.exe")), run->argv[0]);
        EXPECT_EQ("BellSoft", PropertySent(run->argv, "com.orbelta.install.jvmvendor"));
        EXPECT_EQ("x86", PropertySent(run->argv, "com.orbelta.install.jvmarch"));
    }
}

TEST(ModernRuntimes, SwitchedOffTodaysRulesChoose)
{
    // Vendor ANY walks nothing today, and the stale 1.8 key's number is not
    // above the required 180: the delivered runtime serves, as it always has.
    for (const char* vendor : {"ANY", "SUN"}) {
        Medium medium;
        Machine machine(medium);
        std::string ini = Ini("FindModernRuntimes=0\nRequiredMajorVersion=1\nRequiredMinorVersion=8\n"
                              "RequiredBuildVersion=0\nAllowHigherVersions=1\n");
        ini.replace(ini.find("RequiredVendor=ANY"), 18, std::string("RequiredVendor=") + vendor);
        medium.WriteFile("setup.ini", ini);
        RunResult r = RunMedium(medium, WithoutJavaHome());
        const FakeRun* run = Launcher(r);
        ASSERT_NE(nullptr, run) << r.Report();
        EXPECT_EQ(ShortPath(medium.Path("jre\\bin\\javaw.exe")), run->argv[0]) << vendor;
        for (const char* name : {"install.validlocaljvm", "install.jvmversion", "install.jvmvendor",
                                 "install.jvmarch"})
            EXPECT_EQ("<absent>", PropertySent(run->argv, std::string("com.orbelta.") + name)) << name;
    }
}

TEST(ModernRuntimes, OnlyTheRequiredFeatureReleaseWithoutHigherVersions)
{
    // With the debug log's console launcher, which a runtime found serves too.
    Medium medium;
    Machine machine(medium);
    medium.WriteFile("setup.ini", Ini("FindModernRuntimes=1\nRequiredMajorVersion=11\n"
                                      "RequiredMinorVersion=0\nRequiredBuildVersion=0\n"
                                      "AllowHigherVersions=0\n",
                                      "Debug=1\n"));
    RunResult r = RunMedium(medium, WithoutJavaHome());
    const FakeRun* run = Launcher(r);
    if (!Windows64()) {
        // The only 11 is a 64-bit runtime: the user is told of the 32-bit 17.
        EXPECT_EQ(nullptr, run) << r.Report();
        ASSERT_FALSE(r.dialogs.empty()) << r.Report();
        EXPECT_EQ("Java(TM) Virtual Machine not found", r.dialogs.back().caption);
        EXPECT_EQ("Setup detected a Java(TM) Virtual Machine 17.0.9.\n"
                  "For proper setup execution, version 11.0.0 is required",
                  r.dialogs.back().text);
        return;
    }
    ASSERT_NE(nullptr, run) << r.Report();
    EXPECT_EQ(ShortPath(medium.Path("zulu11\\bin\\java.exe")), run->argv[0]);
    EXPECT_EQ("11.0.21", PropertySent(run->argv, "com.orbelta.install.jvmversion"));
    EXPECT_EQ("Azul Systems, Inc.", PropertySent(run->argv, "com.orbelta.install.jvmvendor"));
    EXPECT_EQ("amd64", PropertySent(run->argv, "com.orbelta.install.jvmarch"));
}

TEST(ModernRuntimes, NothingMeetsTheRequirementTellsBothInTheNewForm)
{
    Medium medium;
    Machine machine(medium, false);
    medium.WriteFile("setup.ini", Ini("FindModernRuntimes=1\nRequiredMajorVersion=21\n"
                                      "RequiredMinorVersion=0\nRequiredBuildVersion=0\n"
                                      "AllowHigherVersions=1\n"));
    RunResult r = RunMedium(medium, WithoutJavaHome());
    EXPECT_EQ(nullptr, Launcher(r)) << r.Report();
    ASSERT_EQ(1u, r.dialogs.size()) << r.Report();
    EXPECT_EQ("Java(TM) Virtual Machine not found", r.dialogs[0].caption);
    EXPECT_EQ("Setup detected a Java(TM) Virtual Machine 17.0.9.\n"
              "For proper setup execution, version 21.0.0 (or higher) is required",
              r.dialogs[0].text);
}
