// A medium in a folder whose name the ANSI code page lacks runs from the
// folder's short name; one whose name it holds runs as it always did.
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

using namespace harness;

namespace {

const char kIni[] = "[Setup]\nExitImmediately=1\n[Java]\nInstallerJar=product*.jar\n"
                    "ClassPath=.\n[JVM]\nPath=.\\jre\n";

bool IsAscii(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) > 0x7F)
            return false;
    return true;
}

// The run of the delivered launcher on a medium with the INI file above,
// which names a jar the defaults would not find.
const FakeRun* RunDeliveredLauncher(const Medium& medium, RunResult& r)
{
    medium.AddFake("jre\\bin\\javaw.exe");
    medium.AddFake("jre\\bin\\java.exe");
    medium.WriteFile("product_2.jar", "jar");
    medium.WriteFile("setup.ini", kIni);
    r = RunMedium(medium);
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    return r.Fake("javaw.exe");
}

}  // namespace

TEST(FolderNames, MediumOutsideTheCodePageRunsFromItsShortName)
{
    Medium medium(std::wstring(L"Micha\u0142 \u4e2d\u6587"));
    if (Widen(medium.Dir()) == medium.LongDir())
        GTEST_SKIP() << "the ANSI code page " << GetACP() << " holds the folder name";
    ASSERT_TRUE(IsAscii(medium.Dir())) << medium.Dir();

    RunResult r;
    const FakeRun* run = RunDeliveredLauncher(medium, r);
    ASSERT_NE(nullptr, run) << r.Report();
    EXPECT_EQ(medium.Dir() + "jre\\bin\\javaw.exe", run->argv[0]);
    EXPECT_EQ(ShortPath(medium.Path("product_2.jar")), run->argv.back());
    EXPECT_EQ(medium.Dir() + "jre", PropertySent(run->argv, "com.orbelta.install.jvmlocation"));
    EXPECT_EQ(medium.Dir() + "setup.exe", PropertySent(run->argv, "com.orbelta.native.setup.path"));
    EXPECT_EQ(medium.Dir(), run->cwd + "\\");
}

TEST(FolderNames, MediumInsideTheCodePageRunsByItsLongName)
{
    Medium medium(std::wstring(L"Jos\u00e9 Medium"));
    if (Widen(medium.Dir()) != medium.LongDir())
        GTEST_SKIP() << "the ANSI code page " << GetACP() << " lacks the folder name";
    ASSERT_NE(std::string::npos, medium.Dir().find("\\Jos\xe9 Medium\\")) << medium.Dir();

    RunResult r;
    const FakeRun* run = RunDeliveredLauncher(medium, r);
    ASSERT_NE(nullptr, run) << r.Report();
    // The launcher and the jar in short form, as for every medium.
    EXPECT_EQ(ShortPath(medium.Path("jre\\bin\\javaw.exe")), run->argv[0]);
    EXPECT_EQ(ShortPath(medium.Path("product_2.jar")), run->argv.back());
    EXPECT_EQ(medium.Dir() + "jre", PropertySent(run->argv, "com.orbelta.install.jvmlocation"));
    EXPECT_EQ(medium.Dir() + "setup.exe", PropertySent(run->argv, "com.orbelta.native.setup.path"));
    EXPECT_EQ(medium.Dir(), run->cwd + "\\");
}
