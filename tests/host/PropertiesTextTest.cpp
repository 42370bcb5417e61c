// The Web Start settings files rewritten by the Java properties rules:
// every setting that is not ours comes back byte for byte, in its order.
#include "config/PropertiesText.h"
#include "java/JreJwsRules.h"

#include <gtest/gtest.h>

namespace {

PropertyList UserSettings()
{
    PropertyList settings = UserConfigGroup1("", "C:\\JavaWebStart\\cache", "s.xml");
    const PropertyList group2 = UserConfigGroup2("C:\\JavaWebStart\\cache", "s.xml");
    settings.insert(settings.end(), group2.begin(), group2.end());
    return settings;
}

std::string OurLines(const PropertyList& settings)
{
    std::string text;
    for (const auto& s : settings)
        text += s.first + "=" + s.second + "\r\n";
    return text + "\r\n";
}

// A file as Java writes it and people then edit it: comments, every separator
// form, a value over three lines, a 5,000-byte line, no line end at the end.
TEST(PropertiesText, RealisticUserFileKeepsEverySettingNotOurs)
{
    const std::string certs = "deployment.security.trusted.certs=" + std::string(5000, 'A');
    for (const std::string eol : {"\r\n", "\n"}) {
        const std::string kept1 =
            "deployment.version=1.5.0" + eol +
            "deployment.javaws.jre.0.path=C\\:\\\\Program Files\\\\Java\\\\jre1.5.0_06\\\\bin"
            "\\\\javaw.exe" + eol +
            "deployment.javaws.player.manager=0" + eol;  // no player address: not ours
        const std::string kept2 = "deployment.proxy.http.host proxy.example.org" + eol +
                                  "deployment.proxy.bypass.list=localhost;\\" + eol +
                                  "    *.example.org;\\" + eol + "    10.0.0.1" + eol;
        const std::string kept3 = certs + eol;
        const std::string last = "deployment.browser.path=C\\:\\\\iexplore.exe";
        const std::string file = "#deployment.properties" + eol +
                                 "#Tue Mar 14 10:22:31 CET 2006" + eol + kept1 +
                                 "deployment.javaws.shortcut=ALWAYS" + eol +
                                 "deployment.proxy.type : 3" + eol + eol + kept2 +
                                 "  ! a comment of the user" + eol +
                                 "deployment.javaws.cache.dir=C\\:\\\\old" + eol + kept3 +
                                 "deployment.system.tray.icon\ttrue" + eol + last;
        EXPECT_EQ(kept1 + kept2 + kept3 + last + "\r\n" + OurLines(UserSettings()),
                  ReplacePropertySettings(file, UserSettings()))
            << (eol == "\n" ? "LF" : "CR LF");
    }
}

// Whatever form Java reads as our key is ours; anything else is not.
TEST(PropertiesText, WhichLinesSetOurKey)
{
    const PropertyList ours = {{"deployment.proxy.type", "0"}};
    struct Case {
        std::string line;
        bool ours;
    } cases[] = {
        {"deployment.proxy.type=3", true},
        {"deployment.proxy.type:3", true},
        {"deployment.proxy.type 3", true},
        {"\t deployment.proxy.type \t= 3", true},
        {"deployment.proxy.type", true},                 // no value
        {"deployment.proxy\\\n   .type=3", true},        // the key goes on in the next line
        {"deployment\\u002eproxy.typ\\e=3", true},       // escapes resolved
        {"deployment.proxy.type.x=3", false},
        {"deployment.proxy.type\\ x=3", false},         // an escaped blank is part of the key
        {"deployment.proxy.type\\u00=3", false},        // malformed escape
        {"Deployment.proxy.type=3", false},             // case counts
        {"xdeployment.proxy.type=3", false},
    };
    for (const Case& c : cases) {
        const std::string out = ReplacePropertySettings(c.line + "\r\n", ours);
        EXPECT_EQ(c.ours ? "deployment.proxy.type=0\r\n\r\n"
                         : c.line + "\r\ndeployment.proxy.type=0\r\n\r\n",
                  out)
            << c.line;
    }
}

// Where a setting ends: what the line ends and backslashes decide.
TEST(PropertiesText, LineEndsBackslashesAndComments)
{
    const PropertyList ours = {{"k", "v"}};
    const std::string tail = "k=v\r\n\r\n";
    struct Case {
        std::string file, out;
    } cases[] = {
        {"", tail},
        {"a=1", "a=1\r\n" + tail},
        {"a=1\rb=2\r", "a=1\rb=2\r" + tail},                   // CR alone ends a line
        {"a=b\\\\\nk=old\n", "a=b\\\\\n" + tail},             // two backslashes: no continuation
        {"a=b\\\nk=old\n", "a=b\\\nk=old\n" + tail},         // ...one: "k=old" is a's value
        {"a=1\\\n#no comment\n", "a=1\\\n#no comment\n" + tail},
        {"a=1\\\n   \nk=old\n", "a=1\\\n   \n" + tail},       // blanks alone end the value
        {"# note \\\nk=old\n", tail},                         // a comment goes on in no line
        // The file ends where a next line is asked for: an empty line keeps
        // ours apart from that value.
        {"a=b\\", "a=b\\\r\n\r\n" + tail},
        {"a=b\\\r\n", "a=b\\\r\n\r\n" + tail},
        {"=\\", "=\\\r\n\r\n" + tail},                        // "=" is read already
        {std::string("a=\0\x1a\xff", 5), std::string("a=\0\x1a\xff\r\n", 7) + tail},
        // A line holding only a backslash reads as nothing yet; Java takes
        // the line after it afresh, so a comment there is one (its backslash
        // goes on in no line) and "k=old" is a setting of its own.
        {"\\\n#x\\\nk=old\n", tail},
        {"\\\n#x\\\nk=old\na=1\n", "a=1\n" + tail},
        {"\\\n#x\\\na=1\nk=old\n", "\\\n#x\\\na=1\n" + tail},
        {"\\\n\nk=old\n", tail},                          // an empty line ends nothing
        {" \\\r\n\t\\\r\n! c\r\n  a=1\r\n", " \\\r\n\t\\\r\n! c\r\n  a=1\r\n" + tail},
        {"a=1\n\\\n#x", "a=1\n" + tail},                    // sets nothing
        {"a=1\n\\\r\n", "a=1\n" + tail},                   // ...nor after CR LF
        // As the last line, with no line end, LF or CR, it sets the empty key
        // to "", which an empty line would undo.
        {":x\n\\", ":x\n\\\r\n=\r\n" + tail},
        {":x\n\\\n", ":x\n\\\n=\r\n" + tail},
        {":x\r\\\r", ":x\r\\\r=\r\n" + tail},
        {"\\\n#x\n \\", "\\\n#x\n \\\r\n=\r\n" + tail},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, ReplacePropertySettings(c.file, ours)) << c.file;
}

TEST(PropertiesText, DuplicatesAsJavaReadsTheKeys)
{
    const auto duplicates = FindDuplicateProperties(
        ParsePropertiesText("a=1\nb=2\na:3\nc=\\\n  x\n a 4\nb\\u0020=5\n"));
    ASSERT_EQ(2u, duplicates.size());
    EXPECT_EQ("a", duplicates[0].key);
    EXPECT_EQ("1", duplicates[0].oldValue);
    EXPECT_EQ("3", duplicates[0].newValue);
    EXPECT_EQ("3", duplicates[1].oldValue);
    EXPECT_EQ("4", duplicates[1].newValue);
}

// The settings Java reads where lines hold only a backslash: the lines after
// one are taken afresh, and only the file's last line sets the empty key.
TEST(PropertiesText, LoneBackslashLinesAsJavaReadsThem)
{
    struct Case {
        std::string file;
        std::vector<std::string> keys;
    } cases[] = {
        {"\\\n#x\\\nk=1\nb=2\n", {"k", "b"}},
        {"\\\n!x\\\n\\\n\n  k=1\\\n  2\n", {"k"}},
        {"\\\n\nk=1\n", {"k"}},
        {"=x\n\\\n", {"", ""}},
        {"=x\n\\", {"", ""}},
        {"=x\n\\\r", {"", ""}},
        {"=x\n\\\r\n", {""}},
        {"=x\n\\\n  ", {""}},
        {"=x\n\\\n#c", {""}},
        {"=x\n\\\n\n", {""}},
        {"k=1\\\n\\\n#x\n", {"k"}},  // inside a setting it is a continuation
    };
    for (const Case& c : cases) {
        std::vector<std::string> keys;
        for (const PropertySetting& s : ParsePropertiesText(c.file))
            keys.push_back(s.key);
        EXPECT_EQ(c.keys, keys) << c.file;
    }
    const std::string file = "\\\n#x\\\nk=1\\\n 2\n";
    const auto settings = ParsePropertiesText(file);
    ASSERT_EQ(1u, settings.size());
    EXPECT_EQ("12", settings[0].rawValue);
    EXPECT_EQ(0u, settings[0].begin);
    EXPECT_EQ(file.size(), settings[0].end);
}

}  // namespace
