// The help dialog as a user meets it: asked for, or shown because the
// command line cannot be used; its About box.
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace harness;

namespace {

// The option list after the heading, as the dialog shows them.
const char kShownText[] =
    "-d  debug mode\n-q  quiet mode\n-h|-help  display this help\n"
    "-ini <filename>  use INI file with this name\n"
    "-jvm <path>  path to a Java Virtual Machine (home)\n"
    "-jar <filename>  jar file name to start\n-cp <path>  Java classpath\n"
    "-main  Java class containing the 'main' method\n"
    "-log <filename>  write a log of the run to this file\n"
    "-unattended  show nothing, answer every question\n"
    "-dryrun  report what would be done, do nothing\n"
    "-findruntimes  also find today's Java runtimes\n%s\n\n"
    "Command line parameters overwrite any setting from INI\n"
    "files, even if the INI file itself is specified by a parameter.\n\n"
    "Both relativ and absolut paths are allowed.\n\n"
    "The * wildcard is allowed with the -jar flag.";

std::string Shown(const char* heading, bool oneFile)
{
    char list[sizeof kShownText + 100];
    std::snprintf(list, sizeof list, kShownText,
                  oneFile ? "-extract <folder>  unpack the setup files there, run nothing\n" : "");
    return std::string(heading) + "\n" + list;
}

}  // namespace

// A word that is no option is named in the heading; the starter's -extract
// is listed where the starter ran the setup.
TEST(HelpRun, ShownForHelpUnknownWordsAndAMissingValue)
{
    const char* const plain = "Command Line Parameters";
    const struct {
        const char* args;
        const char* ini;
        const char* exe;
        const char* title;
        unsigned long exitCode;  // asked for, or the command line is unusable
        const char* heading;
        bool oneFile;
    } cases[] = {
        {"-h", "", "setup.exe", "setup", 0, plain, false},
        {"-HELP", "[Setup]\r\nName=Demo\r\nVersion=2.1\r\n", "setup.exe", "Installer for Demo 2.1", 0,
         plain, false},
        {"install", "", "install.exe", "install", 10, "Unknown option: install", false},
        {"-jar", "[Setup]\r\nName=Demo\r\n", "setup.exe", "Installer for Demo ", 10, plain, false},
        {"/S -q", "", "setup.exe", "setup", 10, "Unknown option: /S", false},
        {"-h", "", "setup.exe", "setup", 0, plain, true},
    };
    for (const auto& c : cases) {
        Medium medium(c.exe);
        if (*c.ini)
            medium.WriteFile(std::string(c.exe).substr(0, std::strlen(c.exe) - 4) + ".ini", c.ini);
        RunOptions options;
        options.args = c.args;
        if (c.oneFile)
            options.env = {{"SETUP_ONE_FILE", "C:\\downloads\\product.exe"}};
        RunResult r = RunMedium(medium, options);
        EXPECT_FALSE(r.timedOut) << c.args;
        EXPECT_EQ(c.exitCode, r.exitCode) << c.args;
        ASSERT_EQ(1u, r.dialogs.size()) << c.args << "\n" << r.Report();
        const Dialog& help = r.dialogs[0];
        EXPECT_EQ(c.title, help.caption) << c.args;
        EXPECT_EQ(Shown(c.heading, c.oneFile), help.text) << c.args;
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
