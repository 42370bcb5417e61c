/*
 * Tests the INI model from text to entries, through the expansion of percent references, and back
 * to text. The models work on a TestHost, whose maps replace the environment, the registry and the
 * file system, so results do not depend on the machine. The host is declared before its model
 * because the model calls back into it while it reads and expands. Most checks compare the
 * flattened list from Entries(), which shows order and raw values together.
 */
#include "config/IniModel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The system as the model sees it: a process environment, the registry's
// environments, existing paths and their short forms.
class TestHost : public IIniHost {
public:
    std::map<std::string, std::string> process;
    std::map<std::string, std::string> registry;
    std::set<std::string> paths;
    std::map<std::string, std::string> shortPaths;
    std::vector<std::string> warnings;

    std::string ExpandProcessEnvironment(const std::string& text) override
    {
        // Known references replaced, unknown ones left as they are.
        std::string out;
        // Start of the text that has not been copied to the result yet.
        size_t pos = 0;
        for (;;) {
            size_t a = text.find('%', pos);
            // Without the test for npos, a + 1 would wrap to 0 and the search could find a percent
            // sign already passed.
            size_t b = a == std::string::npos ? a : text.find('%', a + 1);
            if (b == std::string::npos)
                break;
            auto it = process.find(text.substr(a + 1, b - a - 1));
            if (it == process.end()) {
                out += text.substr(pos, b - pos);
                // The closing percent sign of an unknown reference may open the next one, so it is
                // not skipped. With P known, "%X%P%" gives "%X" and then the value of P.
                pos = b;
                continue;
            }
            out += text.substr(pos, a - pos) + it->second;
            pos = b + 1;
        }
        return out + text.substr(pos);
    }
    std::string GetEnvironmentValue(const std::string& name) override
    {
        // The process environment wins over the registry. A name found in neither comes back as
        // itself, which is why the expansion tests expect "%UNKNOWN%" to become "UNKNOWN" and "%%"
        // to become empty.
        auto p = process.find(name);
        if (p != process.end())
            return p->second;
        auto r = registry.find(name);
        return r == registry.end() ? name : r->second;
    }
    bool IsExistingPath(const std::string& path) override { return paths.count(path) > 0; }
    std::string GetShortPath(const std::string& path) override
    {
        // An empty string tells the caller that there is no short form.
        auto it = shortPaths.find(path);
        return it == shortPaths.end() ? std::string() : it->second;
    }
    // Keeps the full message, so that tests can check both the number of warnings and their
    // wording.
    void WarnDuplicate(const std::string& text) override { warnings.push_back(text); }
};

// One line of the model in flat form, so that whole files can be compared as vectors.
struct Entry {
    std::string section, key, value;
    bool operator==(const Entry& o) const
    {
        return section == o.section && key == o.key && value == o.value;
    }
};

// Used by the test framework when a comparison fails. It must stay in the namespace of Entry to be
// found, and the quotes make blanks at the ends visible.
std::ostream& operator<<(std::ostream& os, const Entry& e)
{
    return os << "[" << e.section << "] '" << e.key << "'='" << e.value << "'";
}

// Every entry of the model, in order, with raw (unexpanded) values.
std::vector<Entry> Entries(const CIniModel& ini)
{
    std::vector<Entry> out;
    for (const std::string& section : ini.SectionNames()) {
        int s = ini.FindSection(section);
        for (const auto& e : ini.RawEntries(s)) {
            // The indexes must still be the same while the entries are walked, so a lookup by name
            // may not reorder anything.
            EXPECT_EQ(s, ini.FindSection(section));
            EXPECT_GE(ini.FindKey(s, e.first), 0);
            out.push_back({section, e.first, e.second});
        }
    }
    return out;
}

}  // namespace

TEST(IniRead, LineRules)
{
    // The first equals sign splits a line, so "Name=a=b" has the value "a=b". A line without one
    // gets the empty key and is itself the value. Blanks inside the brackets belong to the section
    // name, and an indented "#" does not start a comment.
    const struct {
        const char* text;
        std::vector<Entry> expected;
    } cases[] = {
        {"[Setup]\nName = Demo\n", {{"Setup", "Name", "Demo"}}},
        {"[Setup]\r\nName=a=b\r\n", {{"Setup", "Name", "a=b"}}},
        {"[Setup]\nName==b\n", {{"Setup", "Name", "=b"}}},
        {"[Setup]\nName=\n", {{"Setup", "Name", ""}}},
        // A blank after the closing bracket: no header but an entry.
        {"[Setup] \nName=x", {{"", "", "[Setup]"}, {"", "Name", "x"}}},
        {"   \n", {{"", "", ""}}},
        {"Key=1\n[S]\nK=2\n", {{"", "Key", "1"}, {"S", "K", "2"}}},
        // Only blanks are trimmed: a tab stays in the key and the value.
        {"Key\t=\tv\t\n", {{"", "Key\t", "\tv\t"}}},
        {"# c\n' c\n  # not a comment\n", {{"", "", "# not a comment"}}},
        {"[[Setup]]\nA=1\n[ S ]\nB=2\n", {{"Setup", "A", "1"}, {" S ", "B", "2"}}},
        {"[]\nA=1\n", {{"", "A", "1"}}},
        {"[setup]\nName=low\n", {{"setup", "Name", "low"}}},
        // The byte-order mark stays: the first line is no header.
        {"\xEF\xBB\xBF[Setup]\nA=1\n", {{"", "", "\xEF\xBB\xBF[Setup]"}, {"", "A", "1"}}},
        // Ctrl+Z ends the file; a lone CR stays in the line.
        {"A=1\x1a\nB=2\n", {{"", "A", "1"}}},
        {"A=1\r\r\nB=2\r", {{"", "A", "1\r"}, {"", "B", "2\r"}}},
        // A header alone creates no section.
        {"[Empty]\n[S]\nA=1", {{"S", "A", "1"}}},
    };
    for (const auto& c : cases) {
        TestHost host;
        CIniModel ini("f.ini", host);
        ini.ReadText(c.text);
        EXPECT_EQ(c.expected, Entries(ini)) << c.text;
        // None of the cases repeats a key within a section, so a warning here means that two lines
        // were wrongly given the same key.
        EXPECT_TRUE(host.warnings.empty()) << c.text;
    }
}

TEST(IniRead, ZeroByteInTheMiddleOfAFile)
{
    TestHost host;
    CIniModel ini("f.ini", host);
    // The length is passed because the constructor would otherwise stop at the zero byte. The 13
    // bytes are 9 up to the first line feed and 4 for "B=2" with its own. The rest of the line
    // after the zero byte is dropped, but the next line is read.
    ini.ReadText(std::string("A=1\0junk\nB=2\n", 13));
    EXPECT_EQ((std::vector<Entry>{{"", "A", "1"}, {"", "B", "2"}}), Entries(ini));
}

TEST(IniRead, LongLinesAreCutAfter2047Bytes)
{
    TestHost host;
    CIniModel ini("f.ini", host);
    const std::string key(2040, 'k');
    // 2040 + "=" + 6 value bytes = 2047: the rest "tail" is read as the next
    // line. A line of exactly 2047 bytes adds nothing after it.
    ini.ReadText(key + "=123456tail\n" + std::string(2047, 'x') + "\nB=1");
    // No entry "tail" is left: the long line of x has the empty key as well and took its place.
    EXPECT_EQ((std::vector<Entry>{{"", key, "123456"},
                                  {"", "", std::string(2047, 'x')},
                                  {"", "B", "1"}}),
              Entries(ini));
    ASSERT_EQ(1u, host.warnings.size());  // "tail" and the long line share the empty key
    EXPECT_NE(std::string::npos, host.warnings[0].find("\n =tail\n"));
}

TEST(IniRead, DuplicatesWarnAndTheLaterValueWinsInTheFirstPlace)
{
    TestHost host;
    CIniModel ini("C:\\cd\\setup.ini", host);
    ini.ReadText("[S]\nA=1\nB=2\n[T]\nX=0\n[S]\nA=3\n   \n  \n");
    // The second [S] continues the first, so its entries stand before those of [T]. A keeps its
    // first position with the value 3.
    EXPECT_EQ((std::vector<Entry>{{"S", "A", "3"}, {"S", "B", "2"}, {"S", "", ""}, {"T", "X", "0"}}),
              Entries(ini));
    ASSERT_EQ(2u, host.warnings.size());
    EXPECT_EQ("A duplicate entry was found in the configuration file:\n\nC:\\cd\\setup.ini\n\n"
              "[S]\n A=1\n\n[S]\n A=3\n\nThe second value found will be used. Please correct "
              "the\nconfiguration file for the next start. Press OK to continue.",
              host.warnings[0]);
    // Two lines of blanks in one section: both the empty key.
    EXPECT_NE(std::string::npos, host.warnings[1].find("[S]\n =\n\n[S]\n =\n"));

    // Silenced, a duplicate is replaced without a word; percent signs are no format.
    ini.SetSilentDuplicates(true);
    // B exists already, so this would warn if duplicates were not silenced; the count below stays
    // at 2.
    EXPECT_TRUE(ini.SetValue("S", "B", "%s%n", true));
    EXPECT_EQ(2u, host.warnings.size());
}

TEST(IniModel, SetDeleteAndFind)
{
    TestHost host;
    CIniModel ini("f", host);
    EXPECT_EQ(-1, ini.FindSection("S"));
    EXPECT_EQ(-1, ini.FindKey(-1, "A"));
    // The last argument allows a new entry. Without it neither the key nor its section is created,
    // as the next lookup shows.
    EXPECT_FALSE(ini.SetValue("S", "A", "1", false));
    EXPECT_EQ(-1, ini.FindSection("S"));
    EXPECT_TRUE(ini.SetValue("S", "A", "1", true));
    EXPECT_TRUE(ini.SetValue("S", "B", "2", true));
    EXPECT_TRUE(ini.SetValue("S", "C", "3", true));
    // The section exists by now, but a missing key is still refused.
    EXPECT_FALSE(ini.SetValue("S", "D", "4", false));
    EXPECT_TRUE(ini.SetValue("S", "A", "9", false));  // replaced, with the warning
    EXPECT_EQ(1u, host.warnings.size());
    EXPECT_EQ(0, ini.FindSection("S"));
    EXPECT_EQ(1, ini.FindKey(0, "B"));

    EXPECT_TRUE(ini.DeleteValue("S", "A"));
    EXPECT_FALSE(ini.DeleteValue("S", "A"));
    EXPECT_FALSE(ini.DeleteValue("T", "B"));
    // Deleting A moves B from index 1 to 0 and C from 2 to 1, so an index from FindKey holds only
    // until the next deletion.
    EXPECT_EQ(0, ini.FindKey(0, "B"));
    EXPECT_EQ(1, ini.FindKey(0, "C"));
    EXPECT_EQ("3", ini.GetValue("S", "C"));
    EXPECT_TRUE(ini.SetValue("S", "A", "new", true));  // added at the end again
    EXPECT_EQ(2, ini.FindKey(0, "A"));

    // A section whose entries are gone stays, empty, and is not written.
    EXPECT_TRUE(ini.DeleteValue("S", "A"));
    EXPECT_TRUE(ini.DeleteValue("S", "B"));
    EXPECT_TRUE(ini.DeleteValue("S", "C"));
    EXPECT_EQ(0, ini.FindSection("S"));
    EXPECT_EQ("", ini.WriteText());
}

TEST(IniModel, GetIntReadsLikeAtoi)
{
    // Empty or missing gives -1, which a caller cannot tell from a written "-1"; text that does
    // not start with a number gives 0. Values beyond the range stop at its ends. The lowest int is
    // written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    const struct {
        const char* value;
        int expected;
    } cases[] = {
        {"", -1},         {"0", 0},       {"1", 1},          {"5", 5},
        {"-1", -1},       {"+7", 7},      {"1.4", 1},        {"yes", 0},
        {"true", 0},      {"\t 12x", 12}, {"- 3", 0},        {"0x10", 0},
        {"2147483647", 2147483647},       {"99999999999", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        TestHost host;
        CIniModel ini("f", host);
        ini.SetValue("S", "K", c.value, true);
        EXPECT_EQ(c.expected, ini.GetInt("S", "K")) << c.value;
    }
    TestHost host;
    CIniModel ini("f", host);
    EXPECT_EQ(-1, ini.GetInt("S", "missing"));
    EXPECT_EQ("", ini.GetValue("S", "missing"));
}

TEST(IniModel, GetSectionAppendsKeyEqualsValueExpanded)
{
    TestHost host;
    host.process["P"] = "proc";
    CIniModel ini("f", host);
    ini.ReadText("[L]\nb=2\na=%P%\n%P%=x\n[L]\nb=3\n");
    // An item is there beforehand to show that GetSection adds to the list and does not clear it.
    std::vector<std::string> list{"kept"};
    ini.GetSection("L", list);
    ini.GetSection("missing", list);
    // The key "%P%" is expanded like a value, and b stands first with its later value 3.
    EXPECT_EQ((std::vector<std::string>{"kept", "b=3", "a=proc", "proc=x"}), list);
}

TEST(IniModel, WriteText)
{
    TestHost host;
    CIniModel ini("f", host);
    ini.ReadText("x=1\ny=%P%\n[S]\nk=v\n[Empty]\n");
    // Values are written unexpanded, lines end in CR LF and a blank line closes a section.
    // "[Empty]" has no entries and so does not appear.
    EXPECT_EQ("[]\r\nx=1\r\ny=%P%\r\n\r\n[S]\r\nk=v\r\n\r\n", ini.WriteText());
    // The entries of the unnamed section can do without "[]" because they are written first,
    // before any header.
    ini.SetHeaderForEmptySection(false);
    EXPECT_EQ("x=1\r\ny=%P%\r\n\r\n[S]\r\nk=v\r\n\r\n", ini.WriteText());

    // What is written reads back to the same model.
    CIniModel again("f", host);
    // This relies on the blank lines between sections being read as nothing, unlike a line of
    // blanks, which becomes an entry with the empty key.
    again.ReadText(ini.WriteText());
    EXPECT_EQ(Entries(ini), Entries(again));
}

TEST(IniExpand, References)
{
    TestHost host;
    host.process = {{"P", "C:\\proc"}, {"EMPTY", ""}};
    // R exists and contains a blank, so its short form is used. Q is found only once its quotes
    // are removed, and the result has none. PLAIN does not exist and stays as it is.
    host.registry = {{"R", "C:\\Program Files\\Java"},
                     {"Q", "\"C:\\Quoted Dir\""},
                     {"PLAIN", "C:\\NoSuchDir"},
                     {"NESTED", "%P%\\x"},
                     {"SELF", "a%SELF%"},
                     {"PING", "%PONG%"},
                     {"PONG", "%PING%"}};
    host.paths = {"C:\\Program Files\\Java", "C:\\Quoted Dir"};
    host.shortPaths = {{"C:\\Program Files\\Java", "C:\\PROGRA~1\\Java"},
                       {"C:\\Quoted Dir", "C:\\QUOTED~1"}};
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"no refs", "no refs"},
        {"%P%\\bin", "C:\\proc\\bin"},
        {"%R%\\bin", "C:\\PROGRA~1\\Java\\bin"},
        {"%Q%", "C:\\QUOTED~1"},
        {"%PLAIN%", "C:\\NoSuchDir"},
        {"%UNKNOWN%\\x", "UNKNOWN\\x"},
        {"%%", ""},
        {"100%", "100%"},
        // A registry value's own references are resolved in the next pass.
        {"%NESTED%", "C:\\proc\\x"},
        {"a %EMPTY% b", "a  b"},
    };
    for (const auto& c : cases) {
        CIniModel ini("f", host);
        EXPECT_EQ(c.expected, ini.ExpandValue(c.text)) << c.text;
    }
}

TEST(IniExpand, SelfReferenceEnds)
{
    TestHost host;
    // SELF grows by one character each time, PING and PONG replace each other without growing, and
    // GROW doubles. A limit on the length alone would not end the second kind.
    host.registry = {{"SELF", "a%SELF%"}, {"PING", "%PONG%"}, {"PONG", "%PING%"},
                     {"GROW", "%GROW%%GROW%"}};
    CIniModel ini("f", host);
    for (const char* text : {"%SELF%", "%PING%", "%GROW%"}) {
        std::string out = ini.ExpandValue(text);
        EXPECT_NE(std::string::npos, out.find('%')) << text;
        // The result may pass the limit a little; 64 bytes are allowed for that.
        EXPECT_LE(out.size(), CIniModel::kMaxExpandedLength + 64) << text;
    }
    // Each substitution leaves one more "a" in front of a new "%SELF%", so the number of letters
    // is the number of substitutions.
    EXPECT_EQ(std::string(CIniModel::kMaxSubstitutions, 'a') + "%SELF%", ini.ExpandValue("%SELF%"));
}

TEST(IniExpand, GetValueExpandsOnlyWithAPercentSign)
{
    TestHost host;
    host.registry = {{"R", "C:\\Program Files\\Java"}};
    host.paths = {"C:\\Program Files\\Java"};
    host.shortPaths = {{"C:\\Program Files\\Java", "C:\\PROGRA~1\\Java"}};
    CIniModel ini("f", host);
    ini.ReadText("[JVM]\nPath=%R%\\jre\nOther=C:\\Program Files\\Java\n");
    EXPECT_EQ("C:\\PROGRA~1\\Java\\jre", ini.GetValue("JVM", "Path"));
    // The path exists and has a short form, yet it stays long because the value holds no percent
    // sign.
    EXPECT_EQ("C:\\Program Files\\Java", ini.GetValue("JVM", "Other"));
}
