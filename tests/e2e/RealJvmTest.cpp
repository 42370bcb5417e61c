// A normal run against a client none of us wrote: setup.exe starts the
// sample Java installer through the sample Java home, whose launcher hands
// the command line to the machine's own Java virtual machine. The installer
// reports the system properties and arguments it received; they must be
// exactly what the setup meant, however the values are written.
#include "tests/harness/Harness.h"
#include "tests/harness/JavaClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace harness;

namespace {

const std::string kProduct = "com.orbelta.";

bool IsNumber(const std::string& s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

std::vector<std::string> Names(const JavaClientRun& run)
{
    std::vector<std::string> names;
    for (const auto& p : run.properties)
        names.push_back(p.first);
    return names;
}

// Runs the medium and waits for the Java installer; fails the test when the
// setup or the installer did not get through.
JavaClientRun RunJava(const Medium& medium, const RunOptions& options)
{
    RunResult r = RunMedium(medium, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    JavaClientRun run = WaitForJavaClient(medium);
    EXPECT_TRUE(run.finished) << r.Report() << run.Report();
    EXPECT_EQ(0, run.exitCode) << run.Report();
    EXPECT_TRUE(run.errors.empty()) << run.Report();
    return run;
}

// Skips every test when the sample medium's Java client was not built.
class RealJvm : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = JavaClientMissing();
        if (!missing.empty())
            GTEST_SKIP() << missing;
    }
};

}  // namespace

TEST_F(RealJvm, InstallerReceivesEveryPropertyExactlyAsMeant)
{
    Medium medium;
    AddJavaClient(medium);
    medium.WriteFile("setup.ini",
                     "[Setup]\n"
                     "Name=Sample Product\xA0Two\n"
                     "Description=Say \"hello\" \\\"now\\\\\"\n"
                     "Version=2.0 beta\n"
                     "ExitImmediately=0\n"
                     "Debug=1\n"
                     "Quiet=1\n"
                     "[Java]\nInstallerJar=setup*.jar\nClassPath=.\n"
                     "[JVM]\nPath=.\\jre\nRequiredMajorVersion=1\nRequiredMinorVersion=4\n"
                     "RequiredBuildVersion=2\nRequiredVendor=SUN\nRequiredType=JRE\n"
                     "JVMOptions=-Xmx64m\n"
                     "Destination=C:\\Apps\\\n"
                     "ProgramParameters=  -mode silent \"two words\" C:\\Target\\ \n"
                     "[JVM_PROPERTIES]\n"
                     "custom.folder=C:\\Program Files\\Sample\\\n"
                     "custom.quote=say \"hi\" \\\"there\\\"\n"
                     "custom.empty=\n"
                     "custom.flag\n");
    RunOptions options;
    options.args = "-debugjex";
    options.windowsVersion = "winxp";
    options.env = {{"MERGECONFIG", "False"}};
    const JavaClientRun run = RunJava(medium, options);
    ASSERT_FALSE(run.properties.empty()) << run.Report();

    // The console launcher (debug log), the options first, the jar last.
    ASSERT_GE(run.received.size(), 3u);
    EXPECT_EQ(ShortPath(medium.Path("jre\\bin\\java.exe")), run.received[0]);
    EXPECT_EQ("-Xmx64m", run.received[1]);
    EXPECT_NE(std::string::npos, run.jvm.find(' ')) << run.jvm;

    // Every property once, in the order of the command line.
    const std::string drives = run.Property(kProduct + "system.drives");
    std::vector<std::string> expectedNames = {
        kProduct + "install.jvmlocation", kProduct + "system.processor.type",
        kProduct + "system.processor.speed", kProduct + "system.memory",
        kProduct + "system.processor.count", kProduct + "system.os",
        kProduct + "mirel.installer.silent", "debug", kProduct + "mirel.installer.debuglog",
        "custom.folder", "custom.quote", "custom.empty", "",
        kProduct + "install.mergeconfig"};
    for (char letter : drives) {
        if (letter == '|')
            continue;
        for (const char* suffix : {".free", ".size", ".name", ".type", ".status"})
            expectedNames.push_back(kProduct + "system.drives." + letter + suffix);
    }
    for (const char* name : {"system.drives", "application.name", "application.description",
                             "application.version", "system.screen.x", "system.screen.y",
                             "system.screen.bpp", "native.setup.path", "install.jvmdestination",
                             "system.administratorprivilegs"})
        expectedNames.push_back(kProduct + name);
    EXPECT_EQ(expectedNames, Names(run)) << run.Report();

    // Values the test chose, with blanks, quotes and backslashes before a
    // quote or at the end.
    const std::pair<std::string, std::string> exact[] = {
        {kProduct + "install.jvmlocation", medium.Dir() + "jre"},
        {kProduct + "system.processor.count", "1"},
        {kProduct + "system.os", "Microsoft\xAE Windows XP(TM) "},
        {kProduct + "mirel.installer.silent", "true"},
        {"debug", "true"},
        {kProduct + "mirel.installer.debuglog", "true"},
        {"custom.folder", "C:\\Program Files\\Sample\\"},
        {"custom.quote", "say \"hi\" \\\"there\\\""},
        {"custom.empty", ""},
        // A line without "=" is an entry with an empty name: Java accepts
        // the empty property name.
        {"", "custom.flag"},
        {kProduct + "install.mergeconfig", "false"},
        {kProduct + "application.name", "Sample Product Two"},
        {kProduct + "application.description", "Say \"hello\" \\\"now\\\\\""},
        {kProduct + "application.version", "2.0 beta"},
        {kProduct + "system.screen.x", std::to_string(GetSystemMetrics(SM_CXSCREEN))},
        {kProduct + "system.screen.y", std::to_string(GetSystemMetrics(SM_CYSCREEN))},
        {kProduct + "native.setup.path", medium.Dir() + "setup.exe"},
        {kProduct + "install.jvmdestination", "C:\\Apps\\"},
    };
    for (const auto& e : exact)
        EXPECT_EQ(e.second, run.Property(e.first)) << e.first;

    // Facts of the machine: sensible, and as the launcher received them.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(std::to_string(GetDeviceCaps(screen, BITSPIXEL)),
              run.Property(kProduct + "system.screen.bpp"));
    ReleaseDC(nullptr, screen);
    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof memory;
    ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
    const long long mb = std::atoll(run.Property(kProduct + "system.memory").c_str());
    EXPECT_LE(std::llabs(mb - static_cast<long long>(memory.ullTotalPhys / 1048576)), 1) << mb;
    EXPECT_TRUE(IsNumber(run.Property(kProduct + "system.processor.speed")));
    const std::string admin = run.Property(kProduct + "system.administratorprivilegs");
    EXPECT_TRUE(admin == "true" || admin == "false") << admin;
    EXPECT_NE(std::string::npos, drives.find('c')) << drives;
    EXPECT_EQ("harddisk", run.Property(kProduct + "system.drives.c.type"));
    EXPECT_TRUE(IsNumber(run.Property(kProduct + "system.drives.c.size")));
    for (const auto& p : run.properties)
        EXPECT_EQ(PropertySent(run.received, p.first), p.second) << p.first;

    // The program parameters after the jar, split as a command line is.
    EXPECT_EQ((std::vector<std::string>{"-mode", "silent", "two words", "C:\\Target\\"}),
              run.arguments);
}

TEST_F(RealJvm, ClassFormWithABlankInTheClassPath)
{
    // No jar beside the setup: the installer runs as a class on the class path.
    Medium medium;
    medium.CopyFromBin(std::string(kSampleMedium) + "jre\\bin\\javaw.exe", "jre\\bin\\javaw.exe");
    medium.CopyFromBin(std::string(kSampleMedium) + kSampleJar, "my lib\\installer.jar");
    medium.WriteFile("setup.ini",
                     "[Setup]\nName=Class Form\nExitImmediately=1\n"
                     "[Java]\nInstallerJar=setup*.jar\nClassPath=my lib\\installer.jar;.\n"
                     "MainClass=SampleInstaller\n"
                     "[JVM]\nPath=.\\jre\nRequiredMajorVersion=1\nRequiredMinorVersion=4\n"
                     "RequiredBuildVersion=2\nRequiredVendor=SUN\nRequiredType=JRE\n"
                     "ProgramParameters=-x\n");
    const JavaClientRun run = RunJava(medium, RunOptions());
    ASSERT_GE(run.received.size(), 3u) << run.Report();
    EXPECT_EQ("-classpath", run.received[1]);
    EXPECT_EQ("my lib\\installer.jar;.", run.received[2]);
    EXPECT_EQ("Class Form", run.Property(kProduct + "application.name")) << run.Report();
    EXPECT_EQ(std::vector<std::string>{"-x"}, run.arguments);
}

TEST_F(RealJvm, LauncherFindsTheJarBehindAnAmbiguousShortName)
{
    // Two jars whose short names start alike: the first letters do not tell
    // which one the setup's short path means.
    Medium medium;
    AddJavaClient(medium);
    medium.CopyFromBin(std::string(kSampleMedium) + kSampleJar, "setup-installer-copy.jar");
    const JavaClientRun run = RunJava(medium, RunOptions());
    const auto jar = std::find(run.received.begin(), run.received.end(), "-jar");
    ASSERT_TRUE(jar != run.received.end() && jar + 1 != run.received.end()) << run.Report();
    ASSERT_NE(std::string::npos, (jar + 1)->find('~')) << run.Report();

    char longPath[MAX_PATH];
    const DWORD n = GetLongPathNameA((jar + 1)->c_str(), longPath, sizeof longPath);
    ASSERT_TRUE(n > 0 && n < sizeof longPath);
    const std::string name = std::string(longPath).substr(std::string(longPath).rfind('\\') + 1);
    const auto handed = std::find(run.handedOn.begin(), run.handedOn.end(), "-jar");
    ASSERT_TRUE(handed != run.handedOn.end() && handed + 1 != run.handedOn.end()) << run.Report();
    EXPECT_EQ("/" + name, (handed + 1)->substr((handed + 1)->rfind('/'))) << run.Report();
    EXPECT_NE("<absent>", run.Property("com.orbelta.system.os")) << run.Report();
}
