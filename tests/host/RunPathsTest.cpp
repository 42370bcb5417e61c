#include "app/RunPaths.h"
#include "config/Settings.h"
#include "process/CommandQuote.h"

#include <gtest/gtest.h>

TEST(RunPaths, CurrentDirectoryGainsExactlyOneBackslash)
{
    const struct {
        const char* dir;
        const char* expected;
    } cases[] = {
        {"C:\\", "C:\\"},
        {"C:\\medium", "C:\\medium\\"},
        {"C:\\medium\\", "C:\\medium\\"},
        {"\\\\server\\share", "\\\\server\\share\\"},
        {"", "\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, WithTrailingBackslash(c.dir)) << c.dir;
}

TEST(RunPaths, ExeBaseNameDropsDirectoryAndExtension)
{
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\medium\\setup.exe", "setup"},
        {"C:\\medium\\SETUP.EXE", "SETUP"},
        {"C:\\my.medium\\install", "install"},
        {"C:\\medium\\setup.v2.exe", "setup.v2"},
        {"setup.exe", "setup"},
        {"Z:/tmp/a b/run me.exe", "run me"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ExeBaseName(c.path)) << c.path;
}

TEST(RunPaths, MessagesOfTheSequence)
{
    EXPECT_EQ("Demo will not run on Windows 98.\nPlease see documentation for a list of allowed "
              "target systems.\nPress OK to exit installation.",
              WrongWindowsVersionMessage("Demo", "Windows 98"));
    // The NT 3.51 display name ends in a blank: two blanks reach the text.
    EXPECT_EQ("Windows NT 3.51  is not supported. Setup will exit.",
              UnsupportedSystemMessage("Windows NT 3.51 "));
    EXPECT_EQ("/i pkg.msi /q", MsiPackageParameters("pkg.msi"));
    EXPECT_EQ("/i \"C:\\My Packages\\a.msi\" /q", MsiPackageParameters("C:\\My Packages\\a.msi"));
}

// Expected forms follow the rules by which CommandLineToArgvW and the C
// runtime split a command line.
TEST(CommandQuote, QuotesOnlyWhatWouldOtherwiseSplit)
{
    const struct {
        const char* arg;
        const char* expected;
    } cases[] = {
        {"plain", "plain"},
        {"C:\\Apps\\", "C:\\Apps\\"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"C:\\My Apps\\", "\"C:\\My Apps\\\\\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"tab\there", "\"tab\there\""},
        {"-Dx=C:\\a b\\c\\\\", "\"-Dx=C:\\a b\\c\\\\\\\\\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, QuoteArgument(c.arg)) << c.arg;
}

TEST(Settings, DefaultsOfARun)
{
    CSetupSettings s;
    s.m_strName = "left over";
    s.m_arrJVMProperties = {"a=b"};
    s.m_bUpdateEnvironment = true;
    s.SetDefaults();
    EXPECT_EQ("", s.m_strName);
    EXPECT_TRUE(s.m_bExitImmediately);
    EXPECT_TRUE(s.m_bCheckWinsockVersion);
    EXPECT_FALSE(s.m_bDebug);
    EXPECT_FALSE(s.m_bQuiet);
    EXPECT_EQ(1, s.m_nRequiredMajorVersion);
    EXPECT_EQ(2, s.m_nRequiredMinorVersion);
    EXPECT_EQ(0, s.m_nRequiredBuildVersion);
    EXPECT_EQ("SUN", s.m_strRequiredVendor);
    EXPECT_EQ("JRE", s.m_strRequiredType);
    EXPECT_EQ(".\\jre", s.m_strJVMPath);
    EXPECT_EQ("setup*.jar", s.m_strInstallerJar);
    EXPECT_EQ(".", s.m_strClassPath);
    EXPECT_EQ(std::vector<std::string>{"SUN"}, s.m_arrJVMVendors);
    EXPECT_TRUE(s.m_arrJVMProperties.empty());
    EXPECT_FALSE(s.m_bUpdateEnvironment);
}
