#include "app/SetupApp.h"

#include "app/Effects.h"
#include "config/Options.h"

#include <clocale>

bool CSetupApp::ParseCommandLine()
{
    return ParseCommandLine(GetCommandLineA());
}

bool CSetupApp::ParseCommandLine(const std::string& commandLine)
{
    // The C library's locale stays English for the rest of the run.
    setlocale(LC_ALL, "English");
    CCommandLine words(commandLine);
    std::vector<std::string> args;
    if (words.GetCount() > 1)
        args.assign(words.Tokens().begin() + 1, words.Tokens().end());
    const bool usable =
        ApplyOptions(args, *this, [this](const std::string& iniFile) { ParseIni(iniFile); });
    // The help dialog names the first word it did not take; the log all.
    m_strUnknownWord = args.empty() ? std::string() : args.front();
    for (const std::string& word : args)
        Effects().Note({"command-line word not taken: ", word.c_str()});
    return usable;
}
