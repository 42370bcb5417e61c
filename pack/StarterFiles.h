// The one-file starter's work on files: its own image, the private folder,
// unpacking, removal and its log. Paths are wide text throughout: on the NT
// family the wide calls take them as they are, so a download folder, a user
// profile or a program name outside the ANSI code page is the file it names
// (the ANSI calls would approximate it and open another file, or none).
// Windows 95 to Me have no wide calls: there the same text goes through the
// ANSI calls in the system's code page, which holds every name that system
// can have.
#pragma once

#include "framework/Handles.h"
#include "pack/ZipArchive.h"

#include <windows.h>

#include <string>
#include <vector>

// True on the NT family, where the wide calls are used.
bool WideCalls();

// Text of the ANSI code page as wide text, and wide text as UTF-8 (the log).
std::wstring Widen(const std::string& ansi);
// Wide text in the ANSI code page.
std::string Narrow(const std::wstring& text);
std::string Utf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

std::wstring OwnPath();
std::wstring FullPath(const std::wstring& path);
std::wstring WithBackslash(std::wstring dir);

// The folder for the private folder: the system's %WINDIR%\Temp for an
// elevated run (not the user's own Windows folder of a terminal server),
// else the user's temporary folder; with a trailing backslash, "" for none.
// A folder owned by anyone but Administrators, SYSTEM, the installer
// service or the user of the run (user: the token's SID) is passed over.
std::wstring TempBase(bool elevated, const std::vector<unsigned char>& user);

DWORD Attributes(const std::wstring& path);
HANDLE OpenFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                DWORD flags);
bool MakeFolder(const std::wstring& path, SECURITY_ATTRIBUTES* security);
// The folder and those above it that are missing; the ones it made are
// added to made, outermost first.
bool MakeFolders(const std::wstring& path, std::vector<std::wstring>* made = nullptr);

// Free bytes and the cluster size of the drive that holds the folder; false
// when the system cannot tell (then the writes themselves will).
bool FreeSpace(const std::wstring& folder, unsigned long long& freeBytes,
               unsigned long long& cluster);

// The short (8.3) form of a path; "" when there is none.
std::wstring ShortForm(const std::wstring& path);

// A message box of the text (the wide call where the system has it).
int ShowMessage(const std::wstring& text, const std::wstring& caption, UINT type);

// How a folder goes.
enum class Removal {
    Now,              // what cannot go now stays
    NowElseRestart,   // what cannot go now goes at the next restart
    AtRestart,        // nothing goes now; all of it at the next restart
};
// Removes a folder and everything in it. A link (a junction, a symbolic
// link, any reparse point) is removed itself and never followed, so nothing
// outside the folder is touched. What is left is counted in left (and what
// the next restart cannot remove either in lost). True when it is all gone
// or, for AtRestart, all scheduled.
struct RemovalCount {
    unsigned long left = 0;
    unsigned long lost = 0;
    DWORD error = 0;
};
bool RemoveTree(const std::wstring& dir, Removal how, RemovalCount& count);

// The program's own file, read through a window that moves, so that a
// program of any size that setup-pack writes can be read by a 32-bit
// process. Opened for reading only and denying others write and delete
// access for as long as it is open; or a private copy of it.
class CFileWindow : public CZipBytes {
public:
    CFileWindow() : CZipBytes(0) {}
    ~CFileWindow() override;
    bool Open(const std::wstring& path);
    // The file open at source read once, start to end, into a new file at
    // copy (made with that security, shared with nobody, deleted when the
    // starter ends however it ends, unless kept), and the copy read from
    // then on: what is checked and what is unpacked are the same bytes,
    // whatever happens to the source meanwhile (a view of it mapped for
    // writing before it was opened, a network folder that answers a second
    // read otherwise). The NT family. False with GetLastError() when it
    // cannot be made (ERROR_FILE_EXISTS: copy exists).
    bool OpenCopy(HANDLE source, const std::wstring& copy, SECURITY_ATTRIBUTES* security);
    // The copy stays when the starter ends.
    bool Keep();
    void Close();
    const unsigned char* View(uint64_t offset, size_t count) override;

private:
    bool Map();
    void Unmap();

    CHandle m_file;
    CHandle m_mapping;
    const unsigned char* m_view = nullptr;
    uint64_t m_viewStart = 0;
    size_t m_viewSize = 0;
    DWORD m_granularity = 65536;
};

// Link: a link (a junction, a symbolic link, any reparse point) in the
// folder or as the folder itself, where a folder or file of the archive goes:
// nothing is written through it.
enum class Unpacked { Ok, Damaged, WriteFailed, Link };

// Writes every entry below folder (ending in a backslash); files are made
// new, never written over. With staged, each file is written under a
// temporary name and takes its own name once its CRC matched, and on any
// failure everything this call wrote is removed again (-extract, into a
// folder that holds other files). failedPath names the file that failed
// (or the link). On the NT family every folder below folder, and folder
// itself, is opened below the one before it on a handle, files are made and
// undone through handles: no link is followed, and a folder renamed or
// swapped for a link meanwhile redirects nothing.
struct UnpackProgress;
Unpacked Unpack(CZipBytes& file, const ZipIndex& index, const std::wstring& folder, bool staged,
                UnpackProgress* progress, std::wstring& failedPath, DWORD& error);

// Called with the bytes written so far, for a progress window.
struct UnpackProgress {
    virtual void Update(unsigned long long done, unsigned long long total) = 0;

protected:
    ~UnpackProgress() = default;
};

// The starter's lines in the setup's log (app/Effects.cpp writes the same
// form, in UTF-8; in the code page on Windows 95 to Me, which know no UTF-8).
// The file is opened for each line: setup.exe keeps it to
// itself while it runs. A log that is a link, lies in a folder that is
// one (a reparse point anywhere in its path), or has more than one name is
// refused (framework/HeldPath.h, which setup.exe opens its log with too):
// an elevated starter never writes through one; Refusal() tells why, for
// setup.exe's own log.
class CStarterLog {
public:
    void SetPath(const std::wstring& path);
    const std::wstring& Path() const { return m_path; }
    const std::string& Refusal() const { return m_refusal; }

    void Note(const std::string& utf8Event);
    // Adds what another file holds (setup.exe's log in the private folder,
    // for a log named relative to it), without its byte-order mark.
    void Append(const std::wstring& other);

private:
    HANDLE OpenForAppend();

    std::wstring m_path;
    std::string m_refusal;
};

// The last line of a run that cannot go on (out of memory, an internal
// failure): written without allocating, then the process ends with 1603,
// setup.exe's code for it, and no box.
[[noreturn]] void EndAbnormally(const std::wstring& logPath, const char* why) noexcept;
