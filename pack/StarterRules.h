// The starter's decisions: what it was asked, what the setup inside will
// make of the same command line, the private folder's name and protection,
// and what becomes of the folder after the run. Portable: no Windows headers.
#pragma once

#include "config/IniModel.h"
#include "config/SecurityDescriptor.h"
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

// "setup-" and the random bytes in hexadecimal (prefix: another beginning).
std::string PrivateFolderName(const unsigned char* random, size_t count, const char* prefix = "setup-");

// The beginning of the name of a folder that holds the copy of a one-file
// program that a restart resumes with.
extern const char kResumeFolderPrefix[];

// Whether a program path (UTF-8) is such a copy: its folder is the prefix
// and 16 hexadecimal digits, directly below one of the bases (with their
// trailing backslash). Letter case does not count.
bool IsResumeCopy(const std::string& program, const std::vector<std::string>& bases);

// Whether a setup program's name is one setup-pack writes into the seal: a
// name ending in .exe, printable ASCII without blanks or folders, shorter
// than the room behind the digest.
bool IsSetupProgramName(const std::string& name);

// Whether a command (a RunOnce entry, as Windows runs it: the program
// quoted up to the next quote, else up to the first blank) runs one of the
// count programs in forms, ASCII letter case aside; rest receives what
// follows the program, as it stands. In either width of text.
template <typename Text>
bool CommandRuns(const Text& command, const Text* forms, size_t count, Text& rest)
{
    size_t i = command.find_first_not_of(' ');
    if (i == Text::npos)
        return false;
    size_t end;
    Text program;
    if (command[i] == '"') {
        end = command.find('"', i + 1);
        program = command.substr(i + 1, end - i - 1);
        end = end == Text::npos ? end : end + 1;
    } else {
        end = command.find(' ', i);
        program = command.substr(i, end - i);
    }
    for (size_t f = 0; f < count; ++f) {
        const Text& form = forms[f];
        if (form.empty() || form.size() != program.size())
            continue;
        size_t c = 0;
        while (c < form.size() && (form[c] | 0x20) == (program[c] | 0x20) &&
               (static_cast<unsigned>((form[c] | 0x20) - 'a') < 26u || form[c] == program[c]))
            ++c;
        if (c == form.size()) {
            rest = end == Text::npos ? Text() : command.substr(end);
            return true;
        }
    }
    return false;
}

// A command running program, quoted when it holds a blank, then rest.
template <typename Text>
Text CommandOf(const Text& program, const Text& rest)
{
    if (program.find(' ') == Text::npos)
        return program + rest;
    Text quoted(1, '"');
    return quoted + program + quoted + rest;
}

// Whether the owner of the folder the private folders go in is one that
// only an administrator can be: Administrators, SYSTEM, the installer
// service, or the user of the run itself (an elevated administrator, or the
// user whose temporary folder it is). Binary SIDs.
bool TrustedOwner(const std::vector<unsigned char>& owner, const std::vector<unsigned char>& user);

// S-1-5-32-544, S-1-5-18 and the installer service's.
const std::vector<unsigned char>& AdministratorsSid();
const std::vector<unsigned char>& SystemSid();
const std::vector<unsigned char>& InstallerServiceSid();

// The descriptor of the private folder: full control (or userAccess) for
// the user (left out when the run is elevated and empty is given),
// Administrators and SYSTEM, inherited by everything in it, nothing
// inherited from above.
std::vector<unsigned char> PrivateFolderSecurity(const std::vector<unsigned char>& userSid,
                                                 uint32_t userAccess = kFileAllAccess);

// What reading and running a program takes (FILE_GENERIC_READ and _EXECUTE).
const uint32_t kFileReadExecute = 0x1200A9;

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
