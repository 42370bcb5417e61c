/*
 * Checks which settings come out of an INI text, and what is said about entries the setup does not
 * read. Read() takes the text through the model, then the single values, then the lists. It works
 * on settings passed by value, so a test can hand the result of one file to the next and see what
 * is kept, replaced or added.
 */
#include "config/IniAdvice.h"
#include "config/IniModel.h"
#include "config/IniSchema.h"

#include <gtest/gtest.h>

namespace {

// A host without environment or paths, so that the settings depend on the text alone.
class PlainHost : public IIniHost {
public:
    std::string ExpandProcessEnvironment(const std::string& text) override { return text; }
    std::string GetEnvironmentValue(const std::string& name) override { return name; }
    bool IsExistingPath(const std::string&) override { return false; }
    std::string GetShortPath(const std::string&) override { return std::string(); }
    // Lines without a name share the empty key and may count as duplicates; that is of no interest
    // here.
    void WarnDuplicate(const std::string&) override {}
};

// The settings after reading the text as the setup reads a file, over the
// defaults or over the settings given.
CSetupSettings Read(const std::string& text, CSetupSettings s,
                    std::vector<std::pair<std::string, std::string>>* candidates = nullptr)
{
    PlainHost host;
    CIniModel ini("setup.ini", host);
    ini.ReadText(text);
    ReadIniValues(ini, s);
    // Entries of [JVM_REGISTRY_KEYS] are handed to this callback instead of being checked in the
    // settings. Without a list from the caller they are dropped.
    ReadIniLists(ini, s, [candidates](const std::string& id, const std::string& key) {
        if (candidates)
            candidates->emplace_back(id, key);
    });
    return s;
}

CSetupSettings Defaults()
{
    // The defaults come from SetDefaults, so it must run before the settings are compared or read
    // over.
    CSetupSettings s;
    s.SetDefaults();
    return s;
}

}  // namespace

TEST(IniSchema, DefaultsAndAFileThatReplacesThem)
{
    const CSetupSettings d = Defaults();
    EXPECT_TRUE(d.m_bExitImmediately);
    EXPECT_TRUE(d.m_bCheckWinsockVersion);
    EXPECT_FALSE(d.m_bQuiet || d.m_bDebug || d.m_bDebugLog || d.m_bInstallMSI);
    EXPECT_EQ(1, d.m_nRequiredMajorVersion);
    EXPECT_EQ(2, d.m_nRequiredMinorVersion);
    EXPECT_EQ(0, d.m_nRequiredBuildVersion);
    EXPECT_EQ("SUN", d.m_strRequiredVendor);
    EXPECT_EQ("JRE", d.m_strRequiredType);
    EXPECT_EQ(".\\jre", d.m_strJVMPath);
    EXPECT_EQ("setup*.jar", d.m_strInstallerJar);
    EXPECT_EQ(".", d.m_strClassPath);
    EXPECT_EQ(std::vector<std::string>{"SUN"}, d.m_arrJVMVendors);
    EXPECT_EQ("", d.m_strWebStartPlayerURL);

    // An empty file: every key is assigned, found or not; the player
    // address alone keeps its value.
    CSetupSettings withAddress = Defaults();
    withAddress.m_strWebStartPlayerURL = "http://server/webstart/";
    // The defaults do not survive a file that leaves keys out: both flags that were on turn off,
    // numbers become -1 and texts become empty. A file must therefore name every such value it
    // wants to keep.
    const CSetupSettings e = Read("", withAddress);
    EXPECT_FALSE(e.m_bExitImmediately || e.m_bCheckWinsockVersion);
    EXPECT_EQ(-1, e.m_nRequiredMajorVersion);
    EXPECT_EQ(-1, e.m_nRequiredMinorVersion);
    EXPECT_EQ(-1, e.m_nRequiredBuildVersion);
    EXPECT_EQ("", e.m_strRequiredVendor);
    EXPECT_EQ("", e.m_strJVMPath);
    EXPECT_EQ("", e.m_strInstallerJar);
    EXPECT_EQ("", e.m_strClassPath);
    EXPECT_TRUE(e.m_arrJVMVendors.empty());
    EXPECT_EQ("http://server/webstart/", e.m_strWebStartPlayerURL);
}

TEST(IniSchema, TypesReadAsTheSetupReadsThem)
{
    // Debug is a number of which 2 means debug mode and 1 the debug log; 3 sets neither. Quiet is
    // on for a number above zero: "5" counts, while "true" reads as 0 and an empty value as -1.
    // Trailing text is ignored, so "2x" is 2.
    const struct {
        const char* debug;
        const char* quiet;
        bool debugMode, debugLog, quietOn;
    } cases[] = {
        {"2", "1", true, false, true},   {"1", "5", false, true, true},
        {"3", "true", false, false, false}, {"2x", " 1", true, false, true},
        {"", "-1", false, false, false},
    };
    for (const auto& c : cases) {
        const CSetupSettings s = Read(std::string("[Setup]\nDebug=") + c.debug + "\nQuiet=" +
                                          c.quiet + "\n[JVM]\nRequiredMinorVersion=1.4\n",
                                      Defaults());
        EXPECT_EQ(c.debugMode, s.m_bDebug) << c.debug;
        EXPECT_EQ(c.debugLog, s.m_bDebugLog) << c.debug;
        EXPECT_EQ(c.quietOn, s.m_bQuiet) << c.quiet;
        // "1.4" is cut at the point and gives 1, not a version.
        EXPECT_EQ(1, s.m_nRequiredMinorVersion);
    }
    const CSetupSettings url = Read("[SilentJRESetup]\nWebStartPlayerURL=http://h/\n", Defaults());
    EXPECT_EQ("http://h/", url.m_strWebStartPlayerURL);
    // An empty value counts like a missing key here: the address from the earlier settings stays.
    EXPECT_EQ("http://h/", Read("[SilentJRESetup]\nWebStartPlayerURL=\n", url).m_strWebStartPlayerURL);
}

TEST(IniSchema, ListSections)
{
    std::vector<std::pair<std::string, std::string>> candidates;
    const CSetupSettings first = Read(
        "[JVM_VENDORS]\nSUN=1\nIBM=a=b\n[JVM_PROPERTIES]\na=1\n[SilentJRESetupScript]\n1=x\n"
        "[JVM_REGISTRY_KEYS]\nSUN_JRE_142=Software\\A=B\n",
        Defaults(), &candidates);
    // The vendor list keeps what stands before the last equals sign, so "IBM=a=b" gives "IBM=a"
    // and the 1 after SUN is dropped.
    EXPECT_EQ((std::vector<std::string>{"SUN", "IBM=a"}), first.m_arrJVMVendors);
    // The last equals sign splits here too, so a registry path that contains one ends up partly in
    // the identifier.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"SUN_JRE_142=Software\\A", "B"}}),
              candidates);
    // A second file adds its properties and replaces the other lists.
    const CSetupSettings second = Read("[JVM_PROPERTIES]\nb=2\n[SilentJRESetupScript]\n2=y\n", first);
    EXPECT_EQ((std::vector<std::string>{"a=1", "b=2"}), second.m_arrJVMProperties);
    // Unlike vendors, script lines keep their whole "key=value" text.
    EXPECT_EQ(std::vector<std::string>{"2=y"}, second.m_arrSilentJRESetupScript);
    // The second file has no vendor section, and that alone empties the list taken over from the
    // first.
    EXPECT_TRUE(second.m_arrJVMVendors.empty());
}

TEST(IniSchema, LookupsAreExact)
{
    ASSERT_NE(nullptr, FindIniKey("SilentJRESetup", "jreSetupExe"));
    EXPECT_EQ(nullptr, FindIniKey("SilentJRESetup", "JreSetupExe"));
    // Path is a key of [JVM], and a key is found only under its own section.
    EXPECT_EQ(nullptr, FindIniKey("Java", "Path"));
    EXPECT_TRUE(IsIniSection("JVM_PROPERTIES"));
    EXPECT_FALSE(IsIniSection("jvm"));
    // This use is what lets the properties of two files add up in the test above.
    EXPECT_EQ(IniListUse::Append, FindIniList("JVM_PROPERTIES")->use);
}

// What the setup's log says of a file's unread parts: the checker's words.
TEST(IniAdvice, UnreadSectionsAndKeys)
{
    // The rows also fix which advice wins. A key that differs only in case gets the hint about
    // case, and an exact name from another section is reported as belonging there, not as a
    // misspelling. Keys of a list section such as [JVM_PROPERTIES] are free and pass. An unknown
    // section is reported once, without its keys.
    const struct {
        const char* name;
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"all known", "[Setup]\nQuiet=1\n[JVM]\nPath=jre\n[JVM_PROPERTIES]\nanything=1\n", {}},
        {"letter missing", "[Setup]\nQiet=1\n",
         {"key \"Qiet\" is not recognised: did you mean \"Quiet\"?"}},
        {"other case", "[Setup]\nquiet=1\n",
         {"key \"quiet\" is not recognised; keys are case-sensitive: did you mean \"Quiet\"?"}},
        {"other section", "[Java]\nPath=jre\n",
         {"key \"Path\" is not recognised in [Java]; it belongs to [JVM]"}},
        {"near a key of another section", "[Setup]\nMainClas=x\n",
         {"key \"MainClas\" is not recognised: did you mean \"MainClass\" of [Java]?"}},
        {"nothing near", "[Setup]\nColour=1\n",
         {"key \"Colour\" is not recognised in [Setup]: setup.exe ignores it"}},
        {"section in another case, told once", "[jvm]\nPath=jre\nRequiredVendor=ANY\n",
         {"section \"jvm\" is not recognised; section names are case-sensitive: did you mean "
          "\"JVM\"? setup.exe reads none of the keys under it"}},
        {"unknown section", "[Products]\nA=1\n",
         {"section \"Products\" is not recognised: setup.exe reads nothing from it"}},
        {"entries before the header", "Quiet=1\n[Setup]\nQuiet=1\n",
         {kEntriesBeforeHeaderText}},
        {"lines without a name pass", "[Setup]\nQuiet\n  \n", {}},
        {"in the file's order", "[Setup]\nQiet=1\n[Products]\nA=1\n[Java]\nPath=x\n",
         {"key \"Qiet\" is not recognised: did you mean \"Quiet\"?",
          "section \"Products\" is not recognised: setup.exe reads nothing from it",
          "key \"Path\" is not recognised in [Java]; it belongs to [JVM]"}},
    };
    for (const auto& c : cases) {
        PlainHost host;
        CIniModel ini("setup.ini", host);
        ini.ReadText(c.text);
        // The comparison includes the order, so the messages must follow the file and not be
        // grouped by kind.
        EXPECT_EQ(c.expected, UnreadEntryTexts(ini)) << c.name;
    }
}
