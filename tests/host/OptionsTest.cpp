#include "config/Options.h"

#include <gtest/gtest.h>

using Words = std::vector<std::string>;

TEST(CommandLineSplit, QuoteAndWhitespaceRules)
{
    const struct {
        const char* text;
        Words expected;
    } cases[] = {
        {"setup.exe", {"setup.exe"}},
        {"", {}},
        {"  \t ", {}},
        {"setup.exe -q  -d   ", {"setup.exe", "-q", "-d"}},
        {"\"C:\\cd dir\\setup.exe\" -jar \"C:\\My Jars\\a.jar\"",
         {"C:\\cd dir\\setup.exe", "-jar", "C:\\My Jars\\a.jar"}},
        {"s \"\" x", {"s", "", "x"}},
        // A quote followed by anything but whitespace belongs to the word.
        {"s \"a\"b c\" d", {"s", "a\"b c", "d"}},
        {"s ab\"c d\"", {"s", "ab\"c", "d\""}},
        {"s \"unclosed word", {"s", "unclosed word"}},
        {"s \"end\"", {"s", "end"}},
        // The byte after the closing quote is passed over, whatever it is.
        {"s \"a\"\t\tb", {"s", "a", "b"}},
        {"s\na\rb\vc\fd", {"s", "a", "b", "c", "d"}},
        // Bytes of 128 and above are never whitespace.
        {"s a\xA0" "b", {"s", "a\xA0" "b"}},
        {"s \\\"x\\\"", {"s", "\\\"x\\\""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, CCommandLine(c.text).Tokens()) << c.text;
}

TEST(GetOption, ResultsAndConsumedWords)
{
    const struct {
        Words args;
        const char* option;
        bool takesArgument;
        const char* result;
        Words left;
    } cases[] = {
        {{"-x"}, "-q", false, "-2", {"-x"}},
        {{"-Q", "-x"}, "-q", false, "0", {"-x"}},
        {{"-q", "-x", "-q"}, "-q", false, "0", {"-x"}},
        {{"-jar"}, "-jar", true, "-1", {}},
        {{"-jar", "a.jar", "-x"}, "-jar", true, "a.jar", {"-x"}},
        // Every occurrence is consumed; the last decides.
        {{"-jar", "a", "-jar", "b"}, "-jar", true, "b", {}},
        // The word after an option is its argument, even when it is the option.
        {{"-jar", "-jar", "b"}, "-jar", true, "-jar", {"b"}},
        {{"-jar", "a", "-jar"}, "-jar", true, "-1", {}},
    };
    for (const auto& c : cases) {
        Words args = c.args;
        EXPECT_EQ(c.result, GetOption(c.option, args, c.takesArgument)) << c.args[0];
        EXPECT_EQ(c.left, args) << c.args[0];
    }
}

namespace {

struct Outcome {
    bool result;
    CSetupSettings settings;
    Words inisLoaded;
};

// The INI loader here sets quiet mode off and the class path, as a second
// file would.
Outcome Apply(Words args)
{
    Outcome o;
    o.settings.SetDefaults();
    o.result = ApplyOptions(args, o.settings, [&o](const std::string& file) {
        o.inisLoaded.push_back(file);
        o.settings.m_bQuiet = false;
        o.settings.m_strClassPath = "from-ini";
    });
    return o;
}

}  // namespace

TEST(ApplyOptions, FixedOrderAndItsConsequences)
{
    EXPECT_TRUE(Apply({}).result);

    Outcome u = Apply({"-h", "-u", "nonsense", "-stopmysql"});
    EXPECT_TRUE(u.result);
    EXPECT_TRUE(u.settings.m_bUpdateEnvironment);
    EXPECT_FALSE(u.settings.m_bStopMySQL);

    Outcome stop = Apply({"-q", "-STOPMYSQL", "-h"});
    EXPECT_TRUE(stop.result);
    EXPECT_TRUE(stop.settings.m_bStopMySQL);
    EXPECT_FALSE(stop.settings.m_bQuiet);  // never examined

    Outcome modes = Apply({"-jrejws", "-webstart", "-q"});
    EXPECT_TRUE(modes.result);
    EXPECT_TRUE(modes.settings.m_bWebStart);
    EXPECT_TRUE(modes.settings.m_bJreJws);

    for (const Words& help : {Words{"-h"}, Words{"-HELP"}, Words{"-q", "-Help", "-jar", "x"},
                              Words{"-q", "word"}, Words{"-jar"}, Words{"-q", "-jar"},
                              Words{"-jar", "-1"}, Words{"-ini"}, Words{"-main", "-1"}})
        EXPECT_FALSE(Apply(help).result) << help[0] << " " << help.back();

    // -jvm followed by -q: quiet is taken first, then -jvm lacks its argument.
    EXPECT_FALSE(Apply({"-jvm", "-q"}).result);
    // -ini followed by -q: -q is the INI file's name; quiet stays as the INI set it.
    Outcome iniQ = Apply({"-ini", "-q"});
    EXPECT_TRUE(iniQ.result);
    EXPECT_EQ(Words{"-q"}, iniQ.inisLoaded);
    EXPECT_FALSE(iniQ.settings.m_bQuiet);

    // Options beat the file named with -ini, whatever their order.
    Outcome ini = Apply({"-q", "-cp", "lib", "-ini", "other.ini", "-jar", "my.jar"});
    EXPECT_TRUE(ini.result);
    EXPECT_EQ(Words{"other.ini"}, ini.inisLoaded);
    EXPECT_TRUE(ini.settings.m_bQuiet);
    EXPECT_EQ("lib", ini.settings.m_strClassPath);
    EXPECT_EQ("my.jar", ini.settings.m_strInstallerJar);

    // "-2" as an argument counts as absent and is dropped.
    Outcome absent = Apply({"-jar", "-2"});
    EXPECT_TRUE(absent.result);
    EXPECT_EQ("setup*.jar", absent.settings.m_strInstallerJar);
}

TEST(ApplyOptions, EachOptionSetsItsSetting)
{
    Outcome o = Apply({"-MAIN", "com.x.Main", "-cp", "a;b", "-jar", "one.jar", "-jar", "two.jar",
                       "-msi", "C:\\p k\\pkg.msi", "-jvm", "..\\jre", "-debugjex", "-d", "-q"});
    ASSERT_TRUE(o.result);
    const CSetupSettings& s = o.settings;
    EXPECT_TRUE(s.m_bQuiet);
    EXPECT_TRUE(s.m_bDebug);
    EXPECT_TRUE(s.m_bDebugJex);
    EXPECT_EQ("..\\jre", s.m_strJVMPath);
    EXPECT_TRUE(s.m_bMsiPackage);
    EXPECT_EQ("C:\\p k\\pkg.msi", s.m_strMsiPackage);
    EXPECT_EQ("two.jar", s.m_strInstallerJar);
    EXPECT_EQ("a;b", s.m_strClassPath);
    EXPECT_EQ("com.x.Main", s.m_strMainClass);
    EXPECT_FALSE(s.m_bUpdateEnvironment || s.m_bStopMySQL || s.m_bWebStart || s.m_bJreJws);
    EXPECT_TRUE(o.inisLoaded.empty());
}

TEST(ApplyOptions, RunOptionsComeLastAndAlsoWhenTheParseEndsEarly)
{
    const struct {
        Words args;
        bool result;
        const char* log;
        bool unattended, dryRun, helpRequested;
    } cases[] = {
        {{"-log", "C:\\t\\s.log", "-UNATTENDED", "-dryrun"}, true, "C:\\t\\s.log", true, true, false},
        {{"-q", "-log"}, false, "", false, false, false},
        // An earlier option takes the word first.
        {{"-jar", "-log", "x.log"}, false, "", false, false, false},
        {{"-log", "-q"}, false, "", false, false, false},
        // Applied although the parse ends early; a missing argument is no reason for help then.
        {{"-u", "-log", "u.log", "-unattended"}, true, "u.log", true, false, false},
        {{"-stopmysql", "-log"}, true, "", false, false, false},
        {{"-h", "-dryrun", "-log", "h.log"}, false, "h.log", false, true, true},
        {{"-main", "-1", "-unattended", "-log", "m.log"}, false, "m.log", true, false, false},
        {{"unknown", "-unattended"}, false, "", true, false, false},
    };
    for (const auto& c : cases) {
        Outcome o = Apply(c.args);
        const std::string trace = c.args[0] + " " + c.args.back();
        EXPECT_EQ(c.result, o.result) << trace;
        EXPECT_EQ(c.log, o.settings.m_strLogFile) << trace;
        EXPECT_EQ(c.unattended, o.settings.m_bUnattended) << trace;
        EXPECT_EQ(c.dryRun, o.settings.m_bDryRun) << trace;
        EXPECT_EQ(c.helpRequested, o.settings.m_bHelpRequested) << trace;
    }
}

TEST(ApplyOptions, FindRuntimesIsOptIn)
{
    EXPECT_FALSE(Apply({"-q"}).settings.m_bFindModernRuntimes);
    Outcome o = Apply({"-FindRuntimes", "-q"});
    ASSERT_TRUE(o.result);
    EXPECT_TRUE(o.settings.m_bFindModernRuntimes);
}

TEST(ApplyOptions, LangTakesATagAndComesWithTheRunOptions)
{
    const struct {
        Words args;
        bool result;
        const char* language;
    } cases[] = {
        {{"-q"}, true, ""},
        {{"-lang", "de"}, true, "de"},
        {{"-LANG", "pt-BR", "-q"}, true, "pt-BR"},
        {{"-lang", "auto", "-lang", "fr"}, true, "fr"},
        {{"-lang"}, false, ""},
        // Taken also when the parse ended early, as -log is.
        {{"-h", "-lang", "ja"}, false, "ja"},
    };
    for (const auto& c : cases) {
        Outcome o = Apply(c.args);
        EXPECT_EQ(c.result, o.result) << c.args[0];
        EXPECT_EQ(c.language, o.settings.m_strLanguage) << c.args[0];
    }
}
