#include "app/RunPaths.h"
#include "config/Settings.h"
#include "process/CommandQuote.h"

#include <gtest/gtest.h>

// Plain text is the same in every code page. On a double-byte one the second
// byte of a character can be 0x5C (932: 0x95 0x5C is the character for
// "table", 0x83 0x5C a katakana): a folder ending in one still needs its
// separator.
TEST(RunPaths, CurrentDirectoryGainsExactlyOneBackslash)
{
    const struct {
        const char* dir;
        const char* expected;
    } plain[] = {
        {"C:\\", "C:\\"},
        {"C:\\medium", "C:\\medium\\"},
        {"C:\\medium\\", "C:\\medium\\"},
        {"\\\\server\\share", "\\\\server\\share\\"},
        {"", "\\"},
    };
    for (unsigned codePage : {1252u, 932u, 936u})
        for (const auto& c : plain)
            EXPECT_EQ(c.expected, WithTrailingBackslash(c.dir, codePage)) << c.dir;

    const struct {
        unsigned codePage;
        const char* dir;
        const char* expected;
    } cases[] = {
        {932, "C:\\\x95\x5C", "C:\\\x95\x5C\\"},
        {932, "C:\\\x83\x5C", "C:\\\x83\x5C\\"},
        {932, "C:\\\x95\x5C\\", "C:\\\x95\x5C\\"},
        {932, "C:\\a\xA0\\", "C:\\a\xA0\\"},        // 0xA0 begins no character in 932...
        {936, "C:\\\xA0\\", "C:\\\xA0\\\\"},        // ...but in 936
        {949, "C:\\\xB0\x5C", "C:\\\xB0\x5C\\"},
        {950, "C:\\\xA5\x5C", "C:\\\xA5\x5C\\"},
        {1252, "C:\\\x95\x5C", "C:\\\x95\x5C"},       // single-byte: a backslash, as ever
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, WithTrailingBackslash(c.dir, c.codePage)) << c.codePage << " " << c.dir;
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
        EXPECT_EQ(c.expected, ExeBaseName(c.path, 1252)) << c.path;
    EXPECT_EQ("\x95\x5Csetup", ExeBaseName("C:\\\x95\x5Csetup.exe", 932));
    EXPECT_EQ("setup", ExeBaseName("C:\\\x95\x5Csetup.exe", 1252));
}

TEST(RunPaths, MessagesOfTheSequence)
{
    EXPECT_EQ("Demo will not run on Windows 98.\nPlease see documentation for a list of allowed "
              "target systems.\nPress OK to exit installation.",
              WrongWindowsVersionMessage("Demo", "Windows 98"));
    // The NT 3.51 display name ends in a blank: two blanks reach the text.
    EXPECT_EQ("Windows NT 3.51  is not supported. Setup will exit.",
              UnsupportedSystemMessage("Windows NT 3.51 "));
    EXPECT_EQ("/i pkg.msi /q", MsiPackageParameters("pkg.msi", 1252));
    EXPECT_EQ("/i \"C:\\My Packages\\a.msi\" /q",
              MsiPackageParameters("C:\\My Packages\\a.msi", 1252));
}

// A launcher started with neither a jar nor a class fails; with
// ExitImmediately=1 the run would have reported success.
TEST(RunPaths, NoInstallerIsNoStart)
{
    const struct {
        bool jarFound;
        const char* mainClass;
        InstallerForm expected;
    } forms[] = {
        {true, "", InstallerForm::Jar},
        {true, "com.example.Setup", InstallerForm::Jar},
        {false, "com.example.Setup", InstallerForm::Class},
        {false, "", InstallerForm::None},
        {false, " \t ", InstallerForm::None},
    };
    for (const auto& f : forms)
        EXPECT_EQ(f.expected, ChooseInstallerForm(f.jarFound, f.mainClass))
            << f.jarFound << " \"" << f.mainClass << "\"";

    const struct {
        const char* sought;
        unsigned codePage;
        const char* expected;
    } messages[] = {
        {"D:\\setup-*.jar", 1252,
         "No installer found: no file matches setup-*.jar in D:\\ and no MainClass is set."},
        {"C:\\media\\disk 1\\inst*.jar", 1252,
         "No installer found: no file matches inst*.jar in C:\\media\\disk 1\\ and no MainClass "
         "is set."},
        {"D:\\setup.jar", 1252,
         "No installer found: there is no file D:\\setup.jar and no MainClass is set."},
        {"", 1252, "No installer found: no InstallerJar and no MainClass is set."},
        // A folder ending in a double-byte character whose second byte is 0x5C.
        {"C:\\\x95\x5C\\*.jar", 932,
         "No installer found: no file matches *.jar in C:\\\x95\x5C\\ and no MainClass is set."},
    };
    for (const auto& m : messages)
        EXPECT_EQ(m.expected, NoInstallerMessage(m.sought, m.codePage)) << m.sought;
}

TEST(RunPaths, IniFileBesideTheProgram)
{
    EXPECT_EQ("D:\\setup.ini", IniBesideProgram("D:\\setup.exe", "setup", 1252));
    EXPECT_EQ("\\\\srv\\cd\\install.ini", IniBesideProgram("\\\\srv\\cd\\install.exe", "install", 1252));
    EXPECT_EQ("", IniBesideProgram("setup.exe", "setup", 1252));
    EXPECT_EQ("", IniBesideProgram("D:\\setup.exe", "", 1252));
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
    for (unsigned codePage : {1252u, 932u})
        for (const auto& c : cases)
            EXPECT_EQ(c.expected, QuoteArgument(c.arg, codePage)) << c.arg;

    // A character whose second byte is 0x5C (code page 932) is no backslash:
    // nothing is doubled before the closing or an embedded quote. In a
    // single-byte code page the same byte is one, as it always was.
    const struct {
        unsigned codePage;
        const char* arg;
        const char* expected;
    } doubleByte[] = {
        {932, "C:\\My \x95\x5C", "\"C:\\My \x95\x5C\""},
        {932, "\x83\x5C\"", "\"\x83\x5C\\\"\""},
        {932, "a \x83\x5C\\", "\"a \x83\x5C\\\\\""},
        {1252, "C:\\My \x95\x5C", "\"C:\\My \x95\x5C\\\""},
    };
    for (const auto& c : doubleByte)
        EXPECT_EQ(c.expected, QuoteArgument(c.arg, c.codePage)) << c.codePage << " " << c.arg;
}

// The words as CommandLineToArgvW and the C runtime give them (after the
// program name), and where each word stood.
TEST(CommandQuote, SplitsWordsAsTheCRuntime)
{
    using Words = std::vector<std::string>;
    const struct {
        const char* line;
        Words words;
    } cases[] = {
        {"", {}},
        {" \t ", {}},
        {"a  b\tc", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\"b c\"d e", {"ab cd", "e"}},
        {"\"\" x", {"", "x"}},
        // 2n backslashes and a quote: n and a delimiter; 2n+1: n and a quote.
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\\"b c", {"a\"b", "c"}},
        {"a\\\\\\\"b", {"a\\\"b"}},
        // Backslashes elsewhere stay as they are.
        {"C:\\a\\ \\\\srv\\x\\", {"C:\\a\\", "\\\\srv\\x\\"}},
        // An unclosed quote runs to the end.
        {"\"a b", {"a b"}},
        // Other white space is part of a word.
        {"a\nb\vc", {"a\nb\vc"}},
        // Two quotes inside quotes: a closing and an opening one.
        {"\"a\"\"b c\" d", {"ab c", "d"}},
    };
    for (const auto& c : cases) {
        Words words;
        for (const CommandWord& w : SplitCommandWords(c.line, 1252))
            words.push_back(w.text);
        EXPECT_EQ(c.words, words) << c.line;
    }

    // Where each byte came from, and whether quotes held it.
    const std::vector<CommandWord> words = SplitCommandWords("x -D\"a b\"=\\\"v", 1252);
    ASSERT_EQ(2u, words.size());
    EXPECT_EQ("-Da b=\"v", words[1].text);
    EXPECT_EQ(2u, words[1].begin);
    EXPECT_EQ(13u, words[1].end);
    EXPECT_EQ((std::vector<size_t>{2, 3, 5, 6, 7, 9, 11, 12}), words[1].from);
    EXPECT_EQ((std::vector<unsigned char>{0, 0, 1, 1, 1, 0, 0, 0}),
              words[1].inQuotes);
    EXPECT_FALSE(words[1].endsInQuotes);
    EXPECT_TRUE(SplitCommandWords("\"a", 1252)[0].endsInQuotes);

    // A second byte 0x5C (code page 932) escapes nothing.
    EXPECT_EQ("\x83\x5C", SplitCommandWords("\"\x83\x5C\" x", 932)[0].text);
    EXPECT_EQ("\x83\" x", SplitCommandWords("\"\x83\x5C\" x", 1252)[0].text);

    // What QuoteArgument makes of a text splits back into that text.
    for (const char* arg : {"plain", "", "a b", "say \"hi\"", "C:\\My Apps\\", "a\\\"b",
                            "\\\\srv\\a b\\\\", "x\ty\nz"}) {
        const std::vector<CommandWord> back = SplitCommandWords(QuoteArgument(arg, 1252), 1252);
        ASSERT_EQ(1u, back.size()) << arg;
        EXPECT_EQ(arg, back[0].text);
    }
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
