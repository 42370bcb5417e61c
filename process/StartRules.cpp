/*
 * Decides between the shell and CreateProcess by Windows version, and builds command lines in
 * which a program path with blanks stays one word.
 */
#include "process/StartRules.h"

#include "probe/WindowsVersion.h"

StartWay ChooseStartWay(int windowsVersion, bool preferShell)
{
    // preferShell has no effect on Windows 95 and 98.
    if (IsWin9x(windowsVersion))
        return StartWay::CreateProcess;
    if (IsNtFamily(windowsVersion))
        return preferShell ? StartWay::Shell : StartWay::CreateProcess;
    // Left over are the versions outside both ranges: unknown, Win32s, ME and NT 3.5.
    return StartWay::Shell;
}

std::string TrimLeadingWhitespace(const std::string& text)
{
    std::string::size_type start = text.find_first_not_of(" \t\r\n\v\f");
    return start == std::string::npos ? std::string() : text.substr(start);
}

std::string ProcessCommandLine(const std::string& command, const std::string& parameters)
{
    const bool quoted = !command.empty() && command.front() == '"';
    // A command that already begins with a quote is left as it is. C:\my dir\a.exe with " /Q"
    // becomes "C:\my dir\a.exe" /Q; parameters must bring their own leading blank.
    if (!quoted && command.find_first_of(" \t") != std::string::npos)
        return '"' + command + '"' + parameters;
    return command + parameters;
}

std::string RunEntryCommand(const std::string& programPath)
{
    if (programPath.find_first_of(" \t") == std::string::npos)
        return programPath;
    return '"' + programPath + '"';
}
