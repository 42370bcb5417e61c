// The setup's command line: splitting it into words and applying the options
// to the settings. Portable: the caller hands in the text and the INI loader.
#pragma once

#include "config/Settings.h"

#include <functional>
#include <string>
#include <vector>

// The command line split into words. The first word is the program itself.
// A word is delimited by whitespace (the six ASCII white-space bytes; bytes of
// 128 and above never are). A word that begins with a double quote runs to the
// first later quote followed by whitespace or the end; other quotes belong to
// the word.
class CCommandLine {
public:
    explicit CCommandLine(const std::string& commandLine);

    int GetCount() const { return static_cast<int>(m_arrTokens.size()); }
    const std::string& GetToken(int index) const { return m_arrTokens[static_cast<size_t>(index)]; }
    const std::vector<std::string>& Tokens() const { return m_arrTokens; }

private:
    std::vector<std::string> m_arrTokens;
};

// Looks up one option in the words and removes every occurrence (with its
// argument). Result: "-2" absent, "-1" present without a following word,
// "0" present (no argument), otherwise the argument of the last occurrence.
std::string GetOption(const std::string& option, std::vector<std::string>& args,
                      bool takesArgument);

// Applies the options in their fixed order, whatever their order in args.
// loadIni is called for -ini with the file name. False: help is to be shown.
// -log, -unattended and -dryrun come last; they are applied from the words
// left also when the parse ends early (-u, -stopmysql, help, a missing
// argument), where a -log without its argument is passed over.
bool ApplyOptions(std::vector<std::string>& args, CSetupSettings& settings,
                  const std::function<void(const std::string&)>& loadIni);
