// What the -jrejws mode writes and starts: the answer script and command line
// of the delivered runtime's installer, the Web Start settings, the log-on
// batch file. No Windows calls.
#pragma once

#include "config/PropertiesText.h"

#include <string>
#include <vector>

// ---- Delivered runtime installer

// The answer script: the value of each "key=value" entry on a line of its
// own, every line ending in CR LF. An empty list gives an empty text.
std::string SilentScriptText(const std::vector<std::string>& entries);

// The Windows Installer level: without user interface, and in a normal run
// with the final message box ("+").
std::string InstallerLevel(bool quiet);

// The installer is a Windows Installer package: its name ends in ".msi",
// in any case.
bool IsInstallerPackage(const std::string& jreSetupExe);

// The command line that starts the installer. A package goes to msiexec.exe
// of the system directory, by full path (empty when systemDir is, so that
// nothing starts); anything else is started from the setup's folder with the
// silent option and the properties for the embedded package. Both folders
// end in a backslash. Program and package names holding a blank are quoted
// (names in the ANSI code page given).
std::string DeliveredJreCommandLine(const std::string& setupDir, const std::string& jreSetupExe,
                                    bool quiet, const std::string& systemDir, unsigned codePage);

// ---- Web Start configuration

// A value for a properties file: "\" doubled first, then ":" as "\:".
std::string EscapePropertyValue(const std::string& value);

// The folder that holds the Web Start cache and the machine copy of the
// user's settings: "JavaWebStart" at the root of the drive of the
// application-data folder. Without a drive letter there (none found, or a
// network path) the root of systemRoot (the Windows folder) serves.
std::string WebStartBaseFolder(const std::string& appDataFolder, const std::string& systemRoot);

// The text after the last backslash (a path in the ANSI code page given).
std::string PathLeaf(const std::string& path, unsigned codePage);

// The batch file run at every log-on: it copies the machine copy of the
// settings into the profile of the user who logs on. Lines end in CR LF.
std::string CheckBatchText(const std::string& appDataLeaf, const std::string& baseFolder);

// A folder name that can stand in the batch file: no double quote, CR or LF,
// which would end the quoted name or the line and let the rest run as a
// command at every user's log-on.
bool IsUsableInCheckBatch(const std::string& appDataLeaf);

// The security of the Web Start base folder, of the folder that holds the
// batch file and of its two files (Windows NT family), as a self-relative
// security descriptor: owned by the Administrators group; full control for
// Administrators and SYSTEM, read and run for Users (with usersMayChange,
// as the shared cache needs: change, not full control); for a folder,
// inherited by what is made in it. protect keeps the parent folder's entries
// out (Windows 2000 and later know the flag).
std::vector<unsigned char> DeploymentSecurity(bool folder, bool protect,
                                              bool usersMayChange = false);

// What was found of a Web Start folder (the base, Deployment, cache), read
// on a handle to the entry itself, never to what a link points to.
struct FolderFacts {
    bool madeNow = false;          // this run created it, protected from the start
    unsigned long attributes = 0;  // FILE_ATTRIBUTE_* of the entry
    unsigned long links = 1;       // the names it has
    std::string owner;             // its owner as SID text (one that was there)
};

// An owner that only administrators can have put there: the Administrators
// group or SYSTEM.
bool IsTrustedOwner(const std::string& sid);

// Why the folder must not be used, "" when it may: a junction or symbolic
// link, no folder, more than one name, or (one that was there before) an
// owner other than the Administrators or the system, since whoever made it
// may still hold it open with the right to change its access list, and can
// replace the batch file after it was protected.
std::string FolderRefusal(const std::string& path, const FolderFacts& facts);

// The settings of "javaws.cfg", in the order they are written. The player
// address, cache and splash values are given unescaped. Without a player
// address the two player keys are not ours: they are left as the file has them.
PropertyList OldConfigSettings(const std::string& playerURL, const std::string& cacheFolder,
                               const std::string& splashFile);
// The two groups of the user's "deployment.properties", in order (the player
// keys as in OldConfigSettings).
PropertyList UserConfigGroup1(const std::string& playerURL, const std::string& cacheFolder,
                              const std::string& splashFile);
PropertyList UserConfigGroup2(const std::string& cacheFolder, const std::string& splashFile);
