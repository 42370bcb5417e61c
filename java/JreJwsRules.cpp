#include "java/JreJwsRules.h"

#include "config/AnsiText.h"
#include "config/SecurityDescriptor.h"
#include "process/CommandQuote.h"

#include <cctype>

std::string SilentScriptText(const std::vector<std::string>& entries)
{
    std::string text;
    for (const std::string& entry : entries) {
        // The key is at least one character long, so an "=" at the very start
        // belongs to the key; one inside the value stays.
        std::string::size_type equals = entry.empty() ? std::string::npos : entry.find('=', 1);
        text += equals == std::string::npos ? entry : entry.substr(equals + 1);
        text += "\r\n";
    }
    return text;
}

std::string InstallerLevel(bool quiet)
{
    return quiet ? "qn" : "qn+";
}

bool IsInstallerPackage(const std::string& jreSetupExe)
{
    static const char suffix[] = ".msi";
    const size_t n = sizeof suffix - 1;
    if (jreSetupExe.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(jreSetupExe[jreSetupExe.size() - n + i]);
        if (std::tolower(c) != suffix[i])
            return false;
    }
    return true;
}

std::string DeliveredJreCommandLine(const std::string& setupDir, const std::string& jreSetupExe,
                                    bool quiet, const std::string& systemDir, unsigned codePage)
{
    const std::string level = InstallerLevel(quiet);
    if (IsInstallerPackage(jreSetupExe)) {
        // A bare name would be looked for in the setup's folder first.
        if (systemDir.empty())
            return std::string();
        return QuoteArgument(systemDir + "msiexec.exe", codePage) + " /i " +
               QuoteArgument(jreSetupExe, codePage) + " /" + level;
    }
    // The quoted part after /v is handed on to the embedded package as it is.
    return QuoteArgument(setupDir + jreSetupExe, codePage) + " /s /v\"/" + level +
           " ADDLOCAL=ALL IEXPLORER=1 NETSCAPE6=1 MOZILLA=1 REBOOT=Suppress JAVAUPDATE=0\"";
}

std::string EscapePropertyValue(const std::string& value)
{
    std::string out;
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == ':')
            out += "\\:";
        else
            out += c;
    }
    return out;
}

namespace {

bool StartsWithDriveRoot(const std::string& path)
{
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
           path[1] == ':' && path[2] == '\\';
}

}  // namespace

std::string WebStartBaseFolder(const std::string& appDataFolder, const std::string& systemRoot)
{
    if (StartsWithDriveRoot(appDataFolder))
        return appDataFolder.substr(0, 3) + "JavaWebStart";
    if (StartsWithDriveRoot(systemRoot))
        return systemRoot.substr(0, 3) + "JavaWebStart";
    return "C:\\JavaWebStart";
}

std::string PathLeaf(const std::string& path, unsigned codePage)
{
    std::string::size_type slash = FindLastCharacterOf(path, "\\", codePage);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CheckBatchText(const std::string& appDataLeaf, const std::string& baseFolder)
{
    // A folder name may hold characters that the command interpreter acts on
    // ("&", "|", "<", ">", "^", "%"); then the assignment is quoted and "%"
    // doubled, so the name stays a name. Ordinary names are written plainly.
    bool special = false;
    std::string leaf;
    for (char c : appDataLeaf) {
        if (c == '&' || c == '|' || c == '<' || c == '>' || c == '^' || c == '%')
            special = true;
        leaf += c;
        if (c == '%')
            leaf += '%';
    }
    const std::string set = special ? "set \"_PROFILE_APPDATA=" + leaf + "\""
                                    : "set _PROFILE_APPDATA=" + leaf;
    const std::string profile = "\"%USERPROFILE%\\%_PROFILE_APPDATA%";
    return "@echo off\r\n" + set + "\r\n" +
           "mkdir " + profile + "\"\r\n" +
           "mkdir " + profile + "\\Sun\"\r\n" +
           "mkdir " + profile + "\\Sun\\Java\"\r\n" +
           "mkdir " + profile + "\\Sun\\Java\\Deployment\"\r\n" +
           "copy \"" + baseFolder + "\\Deployment\\deployment.properties\" " + profile +
           "\\Sun\\Java\\Deployment\\deployment.properties\"\r\n" +
           "cls\r\n";
}

bool IsUsableInCheckBatch(const std::string& appDataLeaf)
{
    return appDataLeaf.find_first_of("\"\r\n") == std::string::npos;
}

std::vector<unsigned char> DeploymentSecurity(bool folder, bool protect)
{
    // Read and run is FILE_GENERIC_READ | FILE_GENERIC_EXECUTE.
    const uint8_t heirs = folder ? kInheritToAll : 0;
    const std::vector<unsigned char> administrators = SidBytes("S-1-5-32-544");
    return SecurityDescriptor(administrators,
                              {{administrators, kFileAllAccess, heirs},
                               {SidBytes("S-1-5-18"), kFileAllAccess, heirs},
                               {SidBytes("S-1-5-32-545"), 0x1200A9, heirs}},
                              protect);
}

namespace {

// Without a player address the two player keys (third and fourth) are not ours.
PropertyList WithoutPlayerUnlessGiven(PropertyList settings, const std::string& playerURL)
{
    if (playerURL.empty())
        settings.erase(settings.begin() + 2, settings.begin() + 4);
    return settings;
}

}  // namespace

PropertyList OldConfigSettings(const std::string& playerURL, const std::string& cacheFolder,
                               const std::string& splashFile)
{
    return WithoutPlayerUnlessGiven(
        {
            {"javaws.whenInstall", "0"},
            {"javaws.whatInstall", "0"},
            {"javaws.player.remoteURL", EscapePropertyValue(playerURL)},
            {"javaws.player.manager", "1"},
            {"javaws.cfg.proxy.setting", "NONE"},
            {"javaws.cfg.cache.dir", EscapePropertyValue(cacheFolder)},
            {"javaws.cfg.splash.cache", EscapePropertyValue(splashFile)},
        },
        playerURL);
}

PropertyList UserConfigGroup1(const std::string& playerURL, const std::string& cacheFolder,
                              const std::string& splashFile)
{
    return WithoutPlayerUnlessGiven(
        {
            {"deployment.javaws.whenInstall", "0"},
            {"deployment.javaws.whatInstall", "0"},
            {"deployment.javaws.player.remoteURL", EscapePropertyValue(playerURL)},
            {"deployment.javaws.player.manager", "1"},
            {"deployment.javaws.proxy.setting", "NONE"},
            {"deployment.javaws.cache.dir", EscapePropertyValue(cacheFolder)},
            {"deployment.javaws.splash.cache", EscapePropertyValue(splashFile)},
        },
        playerURL);
}

PropertyList UserConfigGroup2(const std::string& cacheFolder, const std::string& splashFile)
{
    return {
        {"deployment.javaws.associations", "NEW_ONLY"},
        {"deployment.javaws.shortcut", "NEVER"},
        {"deployment.console.startup.mode", "DISABLE"},
        {"deployment.system.tray.icon", "false"},
        {"deployment.browser.vm.iexplorer", "true"},
        {"deployment.browser.vm.mozilla", "true"},
        {"deployment.user.cachedir", EscapePropertyValue(cacheFolder)},
        {"deployment.javaws.splash.index", EscapePropertyValue(splashFile)},
        {"deployment.proxy.type", "0"},
    };
}
