/*
 * Composes the help dialog's strings from plain values. An additional option line goes through
 * HelpTextWith, which places it by searching for an option's name, so it works on the built-in
 * list and on a translated one alike.
 */
#include "ui/HelpText.h"

// HelpTextWith searches for "-findruntimes" in this list; if that option is renamed here, the
// added line lands at the end.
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
    // The starter's own option, read before setup.exe runs.
    return oneFileRun
               ? HelpTextWith(kHelpText, "-extract <folder>  unpack the setup files there, run nothing\n")
               : std::string(kHelpText);
}

std::string HelpTextWith(const std::string& text, const std::string& line)
{
    const size_t at = text.find("-findruntimes");
    const size_t end = at == std::string::npos ? std::string::npos : text.find('\n', at);
    // Also taken when the -findruntimes line is the last and has no line feed. One is put in
    // first, unless the text is empty or already ends with one, so the new line never joins the
    // previous.
    if (end == std::string::npos)
        return text + (text.empty() || text.back() == '\n' ? "" : "\n") + line;
    std::string out = text;
    // The line must bring its own line feed, or the following text would run on behind it.
    out.insert(end + 1, line);
    return out;
}

std::string HelpHeading(const std::string& unknownWord)
{
    return unknownWord.empty() ? std::string() : "Unknown option: " + unknownWord;
}
