// The help dialog as a user meets it: asked for, or shown because the
// command line cannot be used; its About box.
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace harness;

namespace {

// The heading, then the option list, as the dialog shows them.
const char kShownText[] =
    "Command Line Parameters\n"
    "-d  debug mode\n-q  quiet mode\n-h|-help  display this help\n"
    "-ini <filename>  use INI file with this name\n"
    "-jvm <path>  path to a Java Virtual Machine (home)\n"
    "-jar <filename>  jar file name to start\n-cp <path>  Java classpath\n"
    "-main  Java class containing the 'main' method\n"
    "-log <filename>  write a log of the run to this file\n"
    "-unattended  show nothing, answer every question\n"
    "-dryrun  report what would be done, do nothing\n\n\n"
    "Command line parameters overwrite any setting from INI\n"
    "files, even if the INI file itself is specified by a parameter.\n\n"
    "Both relativ and absolut paths are allowed.\n\n"
    "The * wildcard is allowed with the -jar flag.";

}  // namespace

TEST(HelpRun, ShownForHelpUnknownWordsAndAMissingValue)
{
    const struct {
        const char* args;
        const char* ini;
        const char* exe;
        const char* title;
        unsigned long exitCode;  // asked for, or the command line is unusable
    } cases[] = {
        {"-h", "", "setup.exe", "setup", 0},
        {"-HELP", "[Setup]\r\nName=Demo\r\nVersion=2.1\r\n", "setup.exe", "Installer for Demo 2.1", 0},
        {"install", "", "install.exe", "install", 10},
        {"-jar", "[Setup]\r\nName=Demo\r\n", "setup.exe", "Installer for Demo ", 10},
    };
    for (const auto& c : cases) {
        Medium medium(c.exe);
        if (*c.ini)
            medium.WriteFile(std::string(c.exe).substr(0, std::strlen(c.exe) - 4) + ".ini", c.ini);
        RunOptions options;
        options.args = c.args;
        RunResult r = RunMedium(medium, options);
        EXPECT_FALSE(r.timedOut) << c.args;
        EXPECT_EQ(c.exitCode, r.exitCode) << c.args;
        ASSERT_EQ(1u, r.dialogs.size()) << c.args << "\n" << r.Report();
        const Dialog& help = r.dialogs[0];
        EXPECT_EQ(c.title, help.caption) << c.args;
        EXPECT_EQ(kShownText, help.text) << c.args;
        EXPECT_EQ(std::vector<std::string>{"OK"}, help.buttons) << c.args;
        EXPECT_TRUE(help.ownerless) << c.args;
        EXPECT_EQ("pressed OK", help.answer) << c.args;
    }
}

TEST(HelpRun, EscapeAndTheCloseBoxEndItToo)
{
    for (const char* action : {"escape", "close"}) {
        Medium medium;
        RunOptions options;
        options.args = "-h";
        options.rules = {{"setup", "", action}};
        RunResult r = RunMedium(medium, options);
        EXPECT_FALSE(r.timedOut) << action;
        ASSERT_EQ(1u, r.dialogs.size()) << action << "\n" << r.Report();
        // Answered once: a second answer would show the first did nothing.
        EXPECT_EQ(std::string::npos, r.dialogs[0].answer.find("then")) << action << "\n" << r.Report();
    }
}

TEST(HelpRun, SystemMenuOpensTheAboutBoxOwnedByTheHelpDialog)
{
    Medium medium;
    RunOptions options;
    options.args = "-h";
    options.rules = {{"setup", "16", "syscommand"}};  // the About entry
    RunResult r = RunMedium(medium, options);
    EXPECT_FALSE(r.timedOut);
    ASSERT_EQ(2u, r.dialogs.size()) << r.Report();
    const Dialog& about = r.dialogs[1];
    EXPECT_EQ("Info \xFC" "ber MirelSetup_JVM", about.caption);
    EXPECT_EQ("MirelSetup_JVM Version 1.0\nCopyright (C) Mirel. All rights reserved.", about.text);
    EXPECT_EQ(std::vector<std::string>{"OK"}, about.buttons);
    EXPECT_EQ("setup", about.owner);
    EXPECT_EQ("pressed OK", about.answer);
    // The help dialog stays after the About box and ends as usual.
    EXPECT_EQ("chose system command 16, then cancelled", r.dialogs[0].answer) << r.Report();
    EXPECT_EQ(0u, r.exitCode);
}
