/*
 * Works out, as text and bytes, what the Java Web Start setup passes on: installer command lines
 * and answer scripts, property settings, a log-on batch file and a security descriptor. The
 * functions share no state and hand their results back to the caller. DeliveredJreCommandLine
 * picks its form with IsInstallerPackage and takes the level from InstallerLevel. The settings
 * lists run their paths and addresses through EscapePropertyValue, and the two that hold player
 * keys then pass through WithoutPlayerUnlessGiven. IsUsableInCheckBatch states what CheckBatchText
 * needs of its folder name, so it is to be asked first.
 */
#include "java/JreJwsRules.h"

#include "config/AnsiText.h"
#include "process/CommandQuote.h"

#include <cctype>

std::string SilentScriptText(const std::vector<std::string>& entries)
{
    std::string text;
    for (const std::string& entry : entries) {
        // The key is at least one character long, so an "=" at the very start
        // belongs to the key; one inside the value stays.
        std::string::size_type equals = entry.empty() ? std::string::npos : entry.find('=', 1);
        // "KEY=a=b" gives "a=b", and "=K=v" gives "v". An entry without a separator is written
        // whole, and an empty one still gives a blank line, so later answers keep their place.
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
    // sizeof counts the closing zero, so n is 4 here.
    const size_t n = sizeof suffix - 1;
    // Without this test the unsigned subtraction below would wrap for a name shorter than the
    // suffix.
    if (jreSetupExe.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        // tolower is defined only for EOF and values that fit an unsigned char, so a byte above
        // 127 must not reach it as a negative number.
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
        // The package name goes in as given, without setupDir. With quiet set and a system
        // directory of "C:\WINDOWS\system32\", the package "jre.msi" gives
        // "C:\WINDOWS\system32\msiexec.exe /i jre.msi /qn".
        return QuoteArgument(systemDir + "msiexec.exe", codePage) + " /i " +
               QuoteArgument(jreSetupExe, codePage) + " /" + level;
    }
    // The quoted part after /v is handed on to the embedded package as it is.
    return QuoteArgument(setupDir + jreSetupExe, codePage) + " /s /v\"/" + level +
           " ADDLOCAL=ALL IEXPLORER=1 NETSCAPE6=1 MOZILLA=1 REBOOT=Suppress JAVAUPDATE=0\"";
}

std::string EscapePropertyValue(const std::string& value)
{
    // A single pass over the input, so the backslash added before a colon is not doubled
    // afterwards: "C:\Temp" becomes "C\:\\Temp".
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
    // The length is tested first, which keeps the three index accesses in range. "C:" alone and
    // "\\server\share" both fail.
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
           path[1] == ':' && path[2] == '\\';
}

}  // namespace

std::string WebStartBaseFolder(const std::string& appDataFolder, const std::string& systemRoot)
{
    // The first three characters are the root with its backslash, so "D:\Users\All Users" gives
    // "D:\JavaWebStart".
    if (StartsWithDriveRoot(appDataFolder))
        return appDataFolder.substr(0, 3) + "JavaWebStart";
    if (StartsWithDriveRoot(systemRoot))
        return systemRoot.substr(0, 3) + "JavaWebStart";
    // Neither folder names a drive; a fixed path keeps the result from being empty.
    return "C:\\JavaWebStart";
}

std::string PathLeaf(const std::string& path, unsigned codePage)
{
    // The search needs the code page because in double-byte code pages the second byte of a
    // character can have the value of a backslash. A path that ends in a backslash gives an empty
    // leaf.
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
        // In a batch file "%%" stands for one percent sign, so "100%" is written as "100%%" and
        // the variable holds "100%" again.
        if (c == '%')
            leaf += '%';
    }
    // The quotes enclose the whole assignment and not just the value, so they do not become part
    // of the variable: "R&D" gives set "_PROFILE_APPDATA=R&D".
    const std::string set = special ? "set \"_PROFILE_APPDATA=" + leaf + "\""
                                    : "set _PROFILE_APPDATA=" + leaf;
    // The double quote opened here is left open; each line below appends the rest of its path and
    // then the closing quote.
    const std::string profile = "\"%USERPROFILE%\\%_PROFILE_APPDATA%";
    // Folders are made parent first, one level to a line. For a folder that exists mkdir only
    // prints an error and the batch goes on; the cls at the end clears the screen of such
    // messages.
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

std::vector<unsigned char> DeploymentSecurity(bool folder, bool protect, bool usersMayChange)
{
    // A self-relative descriptor, little-endian: header, owner, access list.
    // Full control is FILE_ALL_ACCESS (0x1F01FF), read and run
    // FILE_GENERIC_READ | FILE_GENERIC_EXECUTE (0x1200A9), change adds
    // FILE_GENERIC_WRITE and DELETE (0x1301BF).
    static const unsigned char kDescriptor[] = {
        1, 0, 0x04, 0x80,  // revision; SE_DACL_PRESENT | SE_SELF_RELATIVE
        20, 0, 0, 0,       // owner at 20
        0, 0, 0, 0,        // no group
        0, 0, 0, 0,        // no system list
        36, 0, 0, 0,       // access list at 36
        1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 32, 2, 0, 0,  // S-1-5-32-544 Administrators
        2, 0, 76, 0, 3, 0, 0, 0,                           // ACL_REVISION, 76 bytes, 3 entries
        0, 0, 24, 0, 0xFF, 0x01, 0x1F, 0,                  // allowed, full control:
        1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 32, 2, 0, 0,  // Administrators
        0, 0, 20, 0, 0xFF, 0x01, 0x1F, 0,                  // allowed, full control:
        1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0,               // S-1-5-18 SYSTEM
        0, 0, 24, 0, 0xA9, 0, 0x12, 0,                     // allowed, read and run:
        1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 33, 2, 0, 0,  // S-1-5-32-545 Users
    };
    // The changes below go by fixed byte offsets into this copy. Adding, removing or resizing an
    // entry in the table moves them, and the sizes stored in the table must then follow too.
    std::vector<unsigned char> descriptor(kDescriptor, kDescriptor + sizeof kDescriptor);
    // The control word lies in bytes 2 and 3, low byte first, so the flag 0x1000 is 0x10 in byte
    // 3: 0x8004 becomes 0x9004.
    if (protect)
        descriptor[3] |= 0x10;  // SE_DACL_PROTECTED
    // The list starts at 36 with an 8-byte header, so the entries of 24, 20 and 24 bytes begin at
    // 44, 68 and 88. The flags are the second byte of each.
    if (folder)
        for (size_t flags : {45, 69, 89})
            descriptor[flags] = 3;  // OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE
    // The access mask lies 4 bytes into the Users entry at 88, low byte first: 0x1301BF is BF 01
    // 13 from byte 92 on, and byte 95 stays zero.
    if (usersMayChange) {
        descriptor[92] = 0xBF;
        descriptor[93] = 0x01;
        descriptor[94] = 0x13;
    }
    return descriptor;
}

bool IsTrustedOwner(const std::string& sid)
{
    // The SID text must match exactly, so an empty one, as for an owner that could not be read,
    // does not count.
    return sid == "S-1-5-32-544" || sid == "S-1-5-18";
}

std::string FolderRefusal(const std::string& path, const FolderFacts& facts)
{
    const unsigned long directory = 0x10, reparsePoint = 0x400;  // FILE_ATTRIBUTE_*
    // This test has to come before the folder test: a junction carries the directory attribute as
    // well and would pass that one.
    if (facts.attributes & reparsePoint)
        return path + " is a link to another place.";
    if (!(facts.attributes & directory))
        return path + " is not a folder.";
    if (facts.links != 1)
        return path + " has more than one name (a hard link).";
    // Only the owner test is waived for a folder this run made; the three tests above hold for it
    // too.
    if (!facts.madeNow && !IsTrustedOwner(facts.owner))
        return path + " was made by " +
               (facts.owner.empty() ? std::string("an owner that cannot be read")
                                    : "another account (" + facts.owner + ")") +
               ", not by an administrator: it is not taken over. Remove it, or give it to the "
               "Administrators group, and run the setup again.";
    return std::string();
}

namespace {

// Without a player address the two player keys (third and fourth) are not ours.
PropertyList WithoutPlayerUnlessGiven(PropertyList settings, const std::string& playerURL)
{
    // The pair is removed by position, indexes 2 and 3, so every list passed in must keep its
    // player keys there and hold at least four entries.
    if (playerURL.empty())
        settings.erase(settings.begin() + 2, settings.begin() + 4);
    return settings;
}

}  // namespace

PropertyList OldConfigSettings(const std::string& playerURL, const std::string& cacheFolder,
                               const std::string& splashFile)
{
    // All seven entries are built first; without a player address five remain, in the same order.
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
    // The player keys stand third and fourth here as well, as the removal by position requires.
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
    // No player keys in this group, so it is returned as it stands, whether or not there is a
    // player address.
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
