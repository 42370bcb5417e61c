#include "app/RunPaths.h"

#include "config/AnsiText.h"
#include "process/CommandQuote.h"

std::string WithTrailingBackslash(const std::string& dir, unsigned codePage)
{
    if (EndsWithCharacter(dir, '\\', codePage))
        return dir;
    return dir + '\\';
}

std::string ExeBaseName(const std::string& modulePath, unsigned codePage)
{
    std::string::size_type slash = FindLastCharacterOf(modulePath, "\\/:", codePage);
    std::string name = slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
    std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::string WrongWindowsVersionMessage(const std::string& name, const std::string& osName)
{
    return name + " will not run on " + osName +
           ".\nPlease see documentation for a list of allowed target systems." +
           "\nPress OK to exit installation.";
}

std::string UnsupportedSystemMessage(const std::string& osName)
{
    return osName + " is not supported. Setup will exit.";
}

std::string MsiPackageParameters(const std::string& package, unsigned codePage)
{
    // A package path with a blank is quoted so the installer gets it as one
    // argument; a plain path stays as written.
    return "/i " + QuoteArgument(package, codePage) + " /q";
}
