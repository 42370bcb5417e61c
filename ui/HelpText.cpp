#include "ui/HelpText.h"

const char kHelpText[] =
    "-d  debug mode\n"
    "-q  quiet mode\n"
    "-h|-help  display this help\n"
    "-ini <filename>  use INI file with this name\n"
    "-jvm <path>  path to a Java Virtual Machine (home)\n"
    "-jar <filename>  jar file name to start\n"
    "-cp <path>  Java classpath\n"
    "-main  Java class containing the 'main' method\n"
    "-log <filename>  write a log of the run to this file\n"
    "-unattended  show nothing, answer every question\n"
    "-dryrun  report what would be done, do nothing\n"
    "-findruntimes  also find today's Java runtimes\n"
    "\n"
    "\n"
    "Command line parameters overwrite any setting from INI\n"
    "files, even if the INI file itself is specified by a parameter.\n"
    "\n"
    "Both relativ and absolut paths are allowed.\n"
    "\n"
    "The * wildcard is allowed with the -jar flag.";

std::string HelpDialogTitle(const std::string& productName, const std::string& productVersion,
                            const std::string& exeName)
{
    if (productName.empty())
        return exeName;
    return "Installer for " + productName + " " + productVersion;
}

std::string HelpText(bool oneFileRun)
{
    std::string text = kHelpText;
    if (oneFileRun) {
        // The starter's own option, read before setup.exe runs.
        const std::string after = "-findruntimes  also find today's Java runtimes\n";
        text.insert(text.find(after) + after.size(),
                    "-extract <folder>  unpack the setup files there, run nothing\n");
    }
    return text;
}

std::string HelpHeading(const std::string& unknownWord)
{
    return unknownWord.empty() ? std::string() : "Unknown option: " + unknownWord;
}
