/*
 * Derives paths, messages and installer parameters from strings alone, without looking at the
 * disk. The code page goes along to the searches for separators, because the second byte of a
 * double-byte character can equal a backslash. NoInstallerMessage gets its text by way of
 * NoInstallerMessageId, which picks the message and fills its arguments.
 */
#include "app/RunPaths.h"

#include "config/AnsiText.h"
#include "java/JavaRules.h"
#include "process/CommandQuote.h"

std::string WithTrailingBackslash(const std::string& dir, unsigned codePage)
{
    if (EndsWithCharacter(dir, '\\', codePage))
        return dir;
    return dir + '\\';
}

std::string ExeBaseName(const std::string& modulePath, unsigned codePage)
{
    // The colon counts as well, so "C:setup.exe" gives "setup".
    std::string::size_type slash = FindLastCharacterOf(modulePath, "\\/:", codePage);
    std::string name = slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
    // Only the last extension goes: "setup.v2.exe" becomes "setup.v2". A plain search will do, as
    // '.' is never the second byte of a double-byte character.
    std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::string IniBesideProgram(const std::string& modulePath, const std::string& exeName,
                             unsigned codePage)
{
    const std::string::size_type slash = FindLastCharacterOf(modulePath, "\\", codePage);
    // An empty result means that no path can be formed: a bare file name tells no folder.
    if (slash == std::string::npos || exeName.empty())
        return std::string();
    return modulePath.substr(0, slash + 1) + exeName + ".ini";
}

std::string WrongWindowsVersionMessage(const std::string& name, const std::string& osName)
{
    // Takes the English text whatever language the run has.
    return FillPlaceholders(MessageOf(MessageId::WrongWindows).english,
                            {{"product", name}, {"windows", osName}});
}

std::string UnsupportedSystemMessage(const std::string& osName)
{
    return FillPlaceholders(MessageOf(MessageId::UnsupportedWindows).english,
                            {{"windows", osName}});
}

InstallerForm ChooseInstallerForm(bool jarFound, const std::string& mainClass)
{
    // A jar that was found wins even when a main class is given.
    if (jarFound)
        return InstallerForm::Jar;
    // A class name of blanks names no class either.
    return mainClass.find_first_not_of(" \t") == std::string::npos ? InstallerForm::None
                                                                   : InstallerForm::Class;
}

std::string NoInstallerMessage(const std::string& jarSought, unsigned codePage)
{
    MessageArgs args;
    return FillPlaceholders(MessageOf(NoInstallerMessageId(jarSought, codePage, args)).english,
                            args);
}

MessageId NoInstallerMessageId(const std::string& jarSought, unsigned codePage, MessageArgs& args)
{
    // Cleared first, so that a message without placeholders leaves no arguments from an earlier
    // call.
    args.clear();
    if (jarSought.empty())
        return MessageId::NoInstallerNoJar;
    // Tested before the plain file case, since a pattern is reported as pattern and folder, not as
    // one missing file.
    if (jarSought.find('*') != std::string::npos) {
        std::string directory, pattern;
        SplitWildcardPath(jarSought, directory, pattern, codePage);
        args = {{"pattern", pattern}, {"folder", WithTrailingBackslash(directory, codePage)}};
        return MessageId::NoInstallerNoMatch;
    }
    args = {{"file", jarSought}};
    return MessageId::NoInstallerNoFile;
}

// With /q the Windows Installer shows no user interface, so a failure is seen only in its exit
// code.
std::string MsiPackageParameters(const std::string& package, unsigned codePage)
{
    // A package path with a blank is quoted so the installer gets it as one
    // argument; a plain path stays as written.
    return "/i " + QuoteArgument(package, codePage) + " /q";
}
