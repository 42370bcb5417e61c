/*
 * Fixes the wording of the help: the dialog's title, the heading for an unknown word and the place
 * where an extra line goes in. Expected texts are compared or searched with their line feeds, so a
 * change to the help text must be made here too.
 */
#include "ui/HelpText.h"

#include <gtest/gtest.h>

TEST(HelpDialogTitle, ExecutableNameWithoutAProductElseInstallerForNameAndVersion)
{
    // The name alone decides: a version without a name is ignored, while a name without a version
    // keeps the blank after it.
    const struct {
        const char* name;
        const char* version;
        const char* exe;
        const char* title;
    } cases[] = {
        {"", "", "setup", "setup"},
        {"", "2.1", "install", "install"},
        {"Demo", "2.1", "setup", "Installer for Demo 2.1"},
        {"Demo", "", "setup", "Installer for Demo "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.title, HelpDialogTitle(c.name, c.version, c.exe)) << c.name << "/" << c.version;
}

TEST(HelpText, ListsTheRuntimeSwitchAndInAOneFileRunExtract)
{
    const std::string plain = HelpText(false), oneFile = HelpText(true);
    EXPECT_EQ(kHelpText, plain);
    EXPECT_NE(std::string::npos, plain.find("\n-findruntimes  also find today's Java runtimes\n"));
    EXPECT_EQ(std::string::npos, plain.find("-extract"));
    EXPECT_NE(std::string::npos,
              oneFile.find("-findruntimes  also find today's Java runtimes\n"
                           "-extract <folder>  unpack the setup files there, run nothing\n\n"));
    // The 61 bytes are the -extract line with its line feed, so nothing else may differ between
    // the two forms.
    EXPECT_EQ(plain.size() + 61, oneFile.size());
}

TEST(HelpText, ALineGoesAfterTheRuntimeSwitchOrAtTheEnd)
{
    // Without the switch the line goes to the end, and a missing line feed is added before it.
    const struct {
        const char* text;
        const char* with;
    } rows[] = {
        {"-a\n-findruntimes  x\n\nend", "-a\n-findruntimes  x\nLINE\n\nend"},
        {"-findruntimes  x", "-findruntimes  x\nLINE\n"},
        {"no such switch", "no such switch\nLINE\n"},
        {"ends in a line feed\n", "ends in a line feed\nLINE\n"},
        {"", "LINE\n"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.with, HelpTextWith(r.text, "LINE\n")) << r.text;
}

TEST(HelpText, TheHeadingNamesAWordThatIsNoOption)
{
    const struct {
        const char* word;
        const char* heading;
    } rows[] = {
        {"", ""},
        {"/S", "Unknown option: /S"},
        {"install", "Unknown option: install"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.heading, HelpHeading(r.word)) << r.word;
}
