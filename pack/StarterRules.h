// The starter's decisions: what it was asked, what the setup inside will
// make of the same command line, the private folder's name and protection,
// and what becomes of the folder after the run. Portable: no Windows headers.
#pragma once

#include "config/IniModel.h"
#include "pack/ZipArchive.h"

#include <cstdint>
#include <string>
#include <vector>

// The starter's own exit codes, beside the setup's (app/ExitCodes.h).
const unsigned long kStarterDamaged = 19;        // the archive cannot be used
const unsigned long kStarterCannotExtract = 20;  // no room, no folder, a write failed
const unsigned long kStarterNotStarted = 21;     // the medium's setup.exe did not start

// The program inside the archive that the starter runs.
extern const char kSetupEntry[];

// The environment variable that tells everything the starter starts where
// the one-file program is (for a command that resumes the setup).
extern const char kOneFileVariable[];

// The command line after the program's own name, byte for byte as it stands
// (the program name by the C runtime's rule: quoted to the next quote, else
// to the first blank or tab; the blanks after it are left out too).
std::string ArgumentsAfterProgram(const std::string& commandLine);
std::wstring ArgumentsAfterProgram(const std::wstring& commandLine);

// Whether a log path is taken relative to the current folder.
bool IsRelativePath(const std::string& path);

// -extract DIR, the starter's own option (any letter case, anywhere). A word
// that begins with '-' is never its folder (write .\-name for such a one).
struct ExtractRequest {
    bool asked = false;
    std::string dir;  // empty: the option came without its folder
};
ExtractRequest ReadExtractRequest(const std::string& arguments);

// What the setup will make of the same command line and the medium's INI
// file: its log, unattended mode and dry run. A second INI file (-ini) is not
// read here: the starter's events go where the first one and the options say.
struct StarterModes {
    std::string logFile;  // "" for none
    std::string language;  // Language= or -lang; "" for none
    bool unattended = false;
    bool dryRun = false;
    bool Silent() const { return unattended || dryRun; }
};
// expand: the system's expansion of %NAME% references in LogFile.
StarterModes ReadStarterModes(const std::string& iniBytes, const std::string& arguments,
                              std::string (*expand)(const std::string&));

// "setup-" and the random bytes in hexadecimal.
std::string PrivateFolderName(const unsigned char* random, size_t count);

// S-1-5-32-544 and S-1-5-18.
const std::vector<unsigned char>& AdministratorsSid();
const std::vector<unsigned char>& SystemSid();

// The descriptor of the private folder: full control for the user (left out
// when the run is elevated and empty is given), Administrators and SYSTEM,
// inherited by everything in it, nothing inherited from above.
std::vector<unsigned char> PrivateFolderSecurity(const std::vector<unsigned char>& userSid);

// An entry's path below a folder (ending in a backslash).
std::string EntryPath(const std::string& folder, const std::string& name);

// Room the entries take on a drive of that cluster size (each file rounded
// up to whole clusters, each folder one cluster).
uint64_t RoomNeeded(const ZipIndex& index, uint64_t clusterSize);

// A run that ends with a restart started or still due keeps its folder for
// the resumed run.
bool KeepsFolder(unsigned long exitCode);

// What the restart a run ended with (1641, 3010) needs of the private
// folder, by the resume entry setup.exe wrote (RunOnce "RestartAfterReboot",
// a path in one word, short form or quoted) and the folder's long and short
// forms. Letter case does not count.
enum class ResumeNeeds {
    Nothing,       // no entry, or a program outside the folder
    SetupInside,   // the medium's setup program in the folder: the one-file
                   // program resumes in its place, with a folder of its own
    OtherInside,   // another program in the folder: the folder stays
};
ResumeNeeds DecideResume(const std::string& resumeCommand, const std::vector<std::string>& folderForms,
                         const std::string& setupName = kSetupEntry);
