/*
 * Does a one-file setup's work on the system: text conversion, paths, free space, removal of
 * folders, reading a file through a mapped window, unpacking a ZIP and writing the log. WideCalls
 * decides once between the wide calls of NT and the code-page calls of Windows 95 to Me, and the
 * small wrappers follow it. Unpack walks or makes the folder of each entry in the index and has
 * WritePiece write what ExtractZipEntry delivers; a staged run that fails is undone. CStarterLog
 * opens its file anew for each write and gives up its path once that has been refused.
 */
#include "pack/StarterFiles.h"

#include "app/EffectRules.h"
#include "framework/HeldPath.h"
#include "pack/StarterRules.h"

#include <algorithm>

// To the system's code page, for the calls of Windows 95 to Me. A character the code page lacks is
// replaced, so the result may not lead back to the same name.
std::string Narrow(const std::wstring& text)
{
    // A length of 0 is an error to the conversion call, so empty text does not reach it.
    if (text.empty())
        return std::string();
    const int length = static_cast<int>(text.size());
    // The first call measures and the second fills. The length is passed explicitly, so no
    // terminator is counted and the string comes out exactly n long; a failure gives 0 and with it
    // an empty string.
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), length, &out[0], n, nullptr, nullptr);
    return out;
}

namespace {

// The entries of a folder one at a time, "." and ".." left out.
class CFolderEntries {
public:
    // The search call already delivers the first entry, which waits in the find data until Next
    // hands it out. A folder that cannot be searched looks like an empty one.
    explicit CFolderEntries(const std::wstring& dir)
    {
        if (WideCalls())
            m_search.Attach(FindFirstFileW((dir + L"\\*").c_str(), &m_wide));
        else
            m_search.Attach(FindFirstFileA(Narrow(dir + L"\\*").c_str(), &m_narrow));
        m_pending = m_search.IsValid();
    }
    // Hands out the entry read before and at once fetches the one after it, so the caller may
    // delete what it was given without disturbing the search.
    bool Next(std::wstring& name, DWORD& attributes)
    {
        while (m_pending) {
            if (WideCalls()) {
                name = m_wide.cFileName;
                attributes = m_wide.dwFileAttributes;
                m_pending = FindNextFileW(m_search.Get(), &m_wide) != FALSE;
            } else {
                name = Widen(m_narrow.cFileName);
                attributes = m_narrow.dwFileAttributes;
                m_pending = FindNextFileA(m_search.Get(), &m_narrow) != FALSE;
            }
            // Filtered by name, not by position: nothing here relies on the two coming first.
            if (name != L"." && name != L"..")
                return true;
        }
        return false;
    }

private:
    CFindHandle m_search;
    WIN32_FIND_DATAW m_wide;
    WIN32_FIND_DATAA m_narrow;
    // Whether the find data holds an entry not yet handed out.
    bool m_pending = false;
};

bool DeleteOne(const std::wstring& path)
{
    return WideCalls() ? DeleteFileW(path.c_str()) != FALSE
                       : DeleteFileA(Narrow(path).c_str()) != FALSE;
}

bool RemoveFolder(const std::wstring& path)
{
    return WideCalls() ? RemoveDirectoryW(path.c_str()) != FALSE
                       : RemoveDirectoryA(Narrow(path).c_str()) != FALSE;
}

// Has the system delete the file or the empty folder at the next start. Windows 95 to Me do not
// have this call, so there it reports failure.
bool RemoveAtRestart(const std::wstring& path)
{
    return WideCalls() && MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

bool Rename(const std::wstring& from, const std::wstring& to)
{
    return WideCalls() ? MoveFileW(from.c_str(), to.c_str()) != FALSE
                       : MoveFileA(Narrow(from).c_str(), Narrow(to).c_str()) != FALSE;
}

// Removes one entry (a file, an empty folder or a link itself) as asked. A
// link to a folder may be a file to the system and the other way round: it
// goes by whichever call removes it.
bool RemoveEntry(const std::wstring& path, bool folder, Removal how, RemovalCount& count,
                 bool link = false)
{
    // Three courses. Now: a failed delete counts in left and ends there. AtRestart: no delete is
    // tried, the entry is scheduled and still counts in left. The remaining one tries the delete
    // first and schedules what would not go. Lost counts those that could not be scheduled either,
    // so it is never more than left.
    if (how != Removal::AtRestart) {
        if (folder ? RemoveFolder(path) : DeleteOne(path))
            return true;
        if (link && (folder ? DeleteOne(path) : RemoveFolder(path)))
            return true;
        // Read at once, before another system call can replace it.
        count.error = GetLastError();
        if (how == Removal::Now) {
            ++count.left;
            return false;
        }
    }
    ++count.left;
    if (!RemoveAtRestart(path)) {
        // The reason the delete failed tells more than that of the scheduling, so an error already
        // noted stays.
        if (!count.error)
            count.error = GetLastError();
        ++count.lost;
        return false;
    }
    // A scheduled entry is a success where scheduling was what was asked. Where a delete was
    // wanted first, the entry is still there and the answer is false.
    return how == Removal::AtRestart;
}

// The least a view of CFileWindow spans, 16 MB, unless the file ends sooner: many small reads then
// share one mapping.
const size_t kWindow = 16u << 20;

}  // namespace

// Whether the system is of the NT family. Windows 95 to Me export most wide file calls too, but
// there they merely fail, so the choice has to be made by system and not by whether a call exists.
bool WideCalls()
{
    // Asked once and kept, as nearly every wrapper here comes through this.
    static const bool nt = [] {
        OSVERSIONINFOA version = {};
        version.dwOSVersionInfoSize = sizeof version;
        return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    }();
    return nt;
}

// The counterpart of Narrow, by the same measure-then-fill pattern; a failed conversion gives an
// empty string.
std::wstring Widen(const std::string& ansi)
{
    if (ansi.empty())
        return std::wstring();
    const int length = static_cast<int>(ansi.size());
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
    std::wstring out(n > 0 ? static_cast<size_t>(n) : 0, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, &out[0], n);
    return out;
}

std::string Utf8(const std::wstring& text)
{
    // Windows 95 has no UTF-8: its log is in the code page, as setup.exe's.
    if (!WideCalls())
        return Narrow(text);
    if (text.empty())
        return std::string();
    const int length = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &out[0], n, nullptr, nullptr);
    return out;
}

// No flags are set, so malformed bytes do not make the conversion fail as a whole.
std::wstring FromUtf8(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int length = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring out(n > 0 ? static_cast<size_t>(n) : 0, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), length, &out[0], n);
    return out;
}

namespace {

// Text a system call writes into a buffer: fill(buffer, size) returns the
// length written, or the size it needs when that is larger (0: failed). The
// buffer grows until the text fits.
template <typename Char, typename Fill>
std::basic_string<Char> SystemText(Fill fill)
{
    std::basic_string<Char> buf(MAX_PATH + 1, Char());
    DWORD n;
    // Two kinds of answer ask for more room. A call that returns the size it needs, say 300 for a
    // buffer of 261, gets 301. One that cuts the text off and returns the buffer's own size, as
    // GetModuleFileName does, gets twice as much: 261, 522, 1044. A failure returns 0, ends the
    // loop and leaves an empty string.
    while ((n = fill(&buf[0], static_cast<DWORD>(buf.size()))) >= buf.size())
        buf.resize(n > buf.size() ? n + 1 : buf.size() * 2);
    buf.resize(n);
    return buf;
}

}  // namespace

std::wstring OwnPath()
{
    if (!WideCalls())
        return Widen(SystemText<char>(
            [](char* b, DWORD n) { return GetModuleFileNameA(nullptr, b, n); }));
    return SystemText<wchar_t>([](wchar_t* b, DWORD n) { return GetModuleFileNameW(nullptr, b, n); });
}

// The path made absolute against the current folder. If the system cannot do it the path comes
// back as given, so the result is empty only for an empty path.
std::wstring FullPath(const std::wstring& path)
{
    std::wstring full;
    if (!WideCalls()) {
        const std::string narrow = Narrow(path);
        full = Widen(SystemText<char>([&narrow](char* b, DWORD n) {
            char* file = nullptr;
            return GetFullPathNameA(narrow.c_str(), n, b, &file);
        }));
    } else {
        full = SystemText<wchar_t>([&path](wchar_t* b, DWORD n) {
            wchar_t* file = nullptr;
            return GetFullPathNameW(path.c_str(), n, b, &file);
        });
    }
    return full.empty() ? path : full;
}

// Either slash counts as an ending. An empty path stays empty: a lone backslash would name the
// root of the current drive.
std::wstring WithBackslash(std::wstring dir)
{
    if (!dir.empty() && dir.back() != L'\\' && dir.back() != L'/')
        dir += L'\\';
    return dir;
}

namespace {

// Whether the folder is there and its owner is one only an administrator
// (or the user of the run) can be: whoever owns the folder the private
// folders go in can change what is in it. Windows 95 to Me know no owners.
bool UsableBase(const std::wstring& folder, const std::vector<unsigned char>& user)
{
    // This check holds on all systems; the one for the owner follows on NT alone.
    const DWORD attributes = Attributes(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    typedef BOOL(WINAPI * SecurityFn)(HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR, DWORD, LPDWORD);
    const auto security = reinterpret_cast<SecurityFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("advapi32.dll"), "GetKernelObjectSecurity")));
    if (!WideCalls() || !security)
        return true;
    // READ_CONTROL is the right that reading the owner takes, and without the backup flag
    // CreateFile does not open a folder. Sharing everything keeps the call from failing over
    // others who have the folder open.
    CHandle held(CreateFileW(folder.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // An owner and the descriptor around it fit: a SID is at most 68 bytes.
    union {
        // Gives the byte buffer the alignment a descriptor needs.
        SECURITY_DESCRIPTOR descriptor;
        unsigned char bytes[256];
    } buffer;
    DWORD needed = 0;
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    // An owner that cannot be read counts as a wrong one: the folder is refused, not assumed to be
    // good.
    if (!held.IsValid() ||
        !security(held.Get(), OWNER_SECURITY_INFORMATION, &buffer, sizeof buffer, &needed) ||
        !GetSecurityDescriptorOwner(&buffer, &owner, &defaulted) || !owner)
        return false;
    // The owner points into the buffer above, so its bytes are copied out for the comparison.
    const auto* sid = static_cast<const unsigned char*>(owner);
    return TrustedOwner(std::vector<unsigned char>(sid, sid + GetLengthSid(owner)), user);
}

}  // namespace

// The folder to put private folders in, with a backslash at its end, or an empty string when none
// will do. An elevated run tries Temp in the Windows folder first; if that is missing or has
// another owner, the user's own temporary folder is tried under the same check.
std::wstring TempBase(bool elevated, const std::vector<unsigned char>& user)
{
    if (elevated) {
        // The system's own Windows folder: on a terminal server the other
        // call names the user's private one, which the user owns.
        typedef UINT(WINAPI * WindowsFolderFn)(LPWSTR, UINT);
        // Looked up at run time, because an import the system lacks would keep the program from
        // starting at all.
        const auto systemWindows = reinterpret_cast<WindowsFolderFn>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetSystemWindowsDirectoryW")));
        wchar_t windows[MAX_PATH + 1];
        const UINT n = systemWindows ? systemWindows(windows, MAX_PATH + 1)
                                     : GetWindowsDirectoryW(windows, MAX_PATH + 1);
        // A value above MAX_PATH is the size the call would have needed, not a length written; the
        // buffer then holds no usable path.
        if (n && n <= MAX_PATH) {
            const std::wstring temp = WithBackslash(std::wstring(windows, n)) + L"Temp";
            if (UsableBase(temp, user))
                return temp + L"\\";
        }
    }
    // GetTempPath takes the size before the buffer, the reverse of what SystemText passes, hence
    // the swap in both lambdas.
    const std::wstring temp =
        WideCalls() ? SystemText<wchar_t>([](wchar_t* b, DWORD n) { return GetTempPathW(n, b); })
                    : Widen(SystemText<char>([](char* b, DWORD n) { return GetTempPathA(n, b); }));
    return temp.empty() || !UsableBase(temp, user) ? std::wstring() : WithBackslash(temp);
}

DWORD Attributes(const std::wstring& path)
{
    return WideCalls() ? GetFileAttributesW(path.c_str()) : GetFileAttributesA(Narrow(path).c_str());
}

// Returns INVALID_HANDLE_VALUE on failure, with the reason in GetLastError. The flag for opening a
// link itself is taken out for Windows 95 to Me, which know no such links.
HANDLE OpenFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    return WideCalls() ? CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr)
                       : CreateFileA(Narrow(path).c_str(), access, share, nullptr, disposition,
                                     flags & ~static_cast<DWORD>(FILE_FLAG_OPEN_REPARSE_POINT),
                                     nullptr);
}

// The security attributes take effect on NT only; the other systems have no permissions to set.
bool MakeFolder(const std::wstring& path, SECURITY_ATTRIBUTES* security)
{
    return WideCalls() ? CreateDirectoryW(path.c_str(), security) != FALSE
                       : CreateDirectoryA(Narrow(path).c_str(), nullptr) != FALSE;
}

// Makes the missing folders from the outermost in. Each one made here goes on the list after its
// parent, so that walking the list backwards removes children first. A file standing where a
// folder is wanted is a failure.
bool MakeFolders(const std::wstring& path, std::vector<std::wstring>* made)
{
    const DWORD attributes = Attributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const size_t slash = path.find_last_of(L'\\');
    // The recursion stops below the root: in "C:\a" the slash is at 2, so only the folder itself
    // is made, while "C:\a\b" has it at 4 and sees to "C:\a" first.
    if (slash != std::wstring::npos && slash > 2 && !MakeFolders(path.substr(0, slash), made))
        return false;
    if (MakeFolder(path, nullptr)) {
        if (made)
            made->push_back(path);
        return true;
    }
    // Somebody else made it since the look above. That is good enough to go on with, but it stays
    // off the list, as it is not this run's to remove.
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

bool FreeSpace(const std::wstring& folder, unsigned long long& freeBytes,
               unsigned long long& cluster)
{
    std::wstring root = folder;
    // "C:\Temp\x" becomes "C:\", the form of root the older call wants.
    if (root.size() >= 3 && root[1] == L':')
        root = root.substr(0, 3);
    const bool drive = root.size() == 3;
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    const BOOL known =
        WideCalls() ? GetDiskFreeSpaceW(drive ? root.c_str() : nullptr, &sectorsPerCluster,
                                        &bytesPerSector, &freeClusters, &clusters)
                    : GetDiskFreeSpaceA(drive ? Narrow(root).c_str() : nullptr, &sectorsPerCluster,
                                        &bytesPerSector, &freeClusters, &clusters);
    if (!known)
        return false;
    // Widened before multiplying: 8 sectors of 512 bytes make a cluster of 4096, and a million
    // free ones are already near the end of 32 bits.
    cluster = static_cast<unsigned long long>(sectorsPerCluster) * bytesPerSector;
    freeBytes = cluster * freeClusters;
    // Beyond 2 GB only the extended call tells (95 OSR2 on, every NT).
    // Beyond 2 GB only the extended call tells (95 OSR2 on, every NT); the
    // first 95 release lacks it, so it is looked up.
    ULARGE_INTEGER available, total, totalFree;
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (WideCalls()) {
        typedef BOOL(WINAPI * FreeExFn)(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
        const auto freeEx = reinterpret_cast<FreeExFn>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "GetDiskFreeSpaceExW")));
        // Asks for the folder itself and takes what is available to this user, which a quota may
        // make less than the disk has. If the call is missing or fails, the figure worked out
        // above stands.
        if (freeEx && freeEx(folder.c_str(), &available, &total, &totalFree))
            freeBytes = available.QuadPart;
        return true;
    }
    typedef BOOL(WINAPI * FreeExFn)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    const auto freeEx = reinterpret_cast<FreeExFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetDiskFreeSpaceExA")));
    if (freeEx && freeEx(Narrow(folder).c_str(), &available, &total, &totalFree))
        freeBytes = available.QuadPart;
    return true;
}

// The 8.3 form of the path, or an empty string when there is none to be had: on Windows 95 to Me,
// for a path that does not exist, or when it would not fit the buffer.
std::wstring ShortForm(const std::wstring& path)
{
    typedef DWORD(WINAPI * ShortFn)(LPCWSTR, LPWSTR, DWORD);
    const auto shortPath = reinterpret_cast<ShortFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetShortPathNameW")));
    wchar_t buf[MAX_PATH + 1];
    const DWORD n = WideCalls() && shortPath ? shortPath(path.c_str(), buf, MAX_PATH + 1) : 0;
    return n && n <= MAX_PATH ? std::wstring(buf, n) : std::wstring();
}

int ShowMessage(const std::wstring& text, const std::wstring& caption, UINT type)
{
    typedef int(WINAPI * BoxFn)(HWND, LPCWSTR, LPCWSTR, UINT);
    const auto box = reinterpret_cast<BoxFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "MessageBoxW")));
    if (WideCalls() && box)
        return box(nullptr, text.c_str(), caption.c_str(), type);
    return MessageBoxA(nullptr, Narrow(text).c_str(), Narrow(caption).c_str(), type);
}

// True only when everything went, or was scheduled where that was asked. One entry that stays does
// not stop the others. The contents come before their folder in every case: a folder must be empty
// to be deleted, and the system works through scheduled removals in the order they were made.
bool RemoveTree(const std::wstring& dir, Removal how, RemovalCount& count)
{
    // The folder is held open while its entries go, without delete sharing,
    // so that it cannot be renamed and replaced by a link meanwhile; and it
    // is looked at through that handle, not by its name again.
    CHandle hold;
    if (WideCalls()) {
        hold.Attach(CreateFileW(dir.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info;
        // The path is itself a link, or no folder at all: it goes as a single entry and nothing
        // below it is listed.
        if (hold.IsValid() && GetFileInformationByHandle(hold.Get(), &info) &&
            ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
             !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))) {
            // Without delete sharing the handle would block the removal that follows.
            hold.Close();
            return RemoveEntry(dir, (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, how,
                               count, true);
        }
    }
    bool gone = true;
    // Entries go while the search runs on: it reports each one once.
    CFolderEntries entries(dir);
    std::wstring name;
    DWORD found = 0;
    while (entries.Next(name, found)) {
        const std::wstring path = dir + L"\\" + name;
        const bool folder = (found & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Asked before the folder case, since a link to a folder carries both attributes and would
        // otherwise be walked into.
        if (found & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A link goes itself; what it points to stays as it is.
            gone = RemoveEntry(path, folder, how, count, true) && gone;
            continue;
        }
        if (folder) {
            // The call stands left of the &&, here and below, so that it runs even after an
            // earlier entry has failed.
            gone = RemoveTree(path, how, count) && gone;
            continue;
        }
        // The system refuses to delete a read-only file. One that is merely scheduled keeps its
        // attributes.
        if ((found & FILE_ATTRIBUTE_READONLY) && how != Removal::AtRestart) {
            if (WideCalls())
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            else
                SetFileAttributesA(Narrow(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        gone = RemoveEntry(path, false, how, count) && gone;
    }
    // Has to be closed before the folder itself can go, for the same lack of delete sharing.
    hold.Close();
    return RemoveEntry(dir, true, how, count) && gone;
}

// The view goes here, before the members close the mapping and the file.
CFileWindow::~CFileWindow()
{
    Unmap();
}

void CFileWindow::Unmap()
{
    if (m_view)
        UnmapViewOfFile(m_view);
    m_view = nullptr;
    m_viewSize = 0;
}

bool CFileWindow::Open(const std::wstring& path)
{
    // Read sharing only: nobody writes, renames or deletes the file while it
    // is read.
    m_file.Attach(OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    return Map();
}

// Copies the open source into a new file and maps that copy. A name already taken is a failure, so
// nobody's prepared file is used. The wide call is made directly, without a branch for Windows 95
// to Me.
bool CFileWindow::OpenCopy(HANDLE source, const std::wstring& copy, SECURITY_ATTRIBUTES* security)
{
    // Shared with nobody, and gone when the starter ends, however it ends,
    // unless it is kept.
    m_file.Attach(CreateFileW(copy.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, security, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    // Marked for deletion before the first byte is written, so every failure below leaves no copy
    // behind once the handle closes. Keep takes the mark off again.
    if (!m_file.IsValid() || !DeleteHeld(m_file.Get()))
        return false;
    std::vector<unsigned char> buffer(1 << 20);
    // The source may have been read before; the copy starts at its beginning and leaves the
    // handle's position at the end.
    SetFilePointer(source, 0, nullptr, FILE_BEGIN);
    for (;;) {
        DWORD got = 0, wrote = 0;
        if (!ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return false;
        // A read that succeeds with 0 bytes is the end of the file.
        if (!got)
            return Map();
        if (!WriteFile(m_file.Get(), buffer.data(), got, &wrote, nullptr) || wrote != got)
            return false;
    }
}

bool CFileWindow::Keep()
{
    return DeleteHeld(m_file.Get(), false);
}

void CFileWindow::Close()
{
    // From the view to the mapping to the file, each before what it rests on.
    Unmap();
    m_mapping.Close();
    m_file.Close();
}

bool CFileWindow::Map()
{
    if (!m_file.IsValid())
        return false;
    DWORD high = 0;
    const DWORD low = GetFileSize(m_file.Get(), &high);
    // 0xFFFFFFFF may also be the true low half of a large size, so the last error decides whether
    // the call failed.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return false;
    m_size = (static_cast<uint64_t>(high) << 32) | low;
    // An empty file cannot be mapped, so it counts as a failure to open.
    if (m_size == 0)
        return false;
    m_mapping.Attach(CreateFileMappingA(m_file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    if (system.dwAllocationGranularity)
        m_granularity = system.dwAllocationGranularity;
    return m_mapping.Get() != nullptr;
}

// A pointer to count bytes at the offset, or null if the range passes the end or cannot be mapped.
// The pointer holds until a View outside the current window or until Close, as both unmap it.
const unsigned char* CFileWindow::View(uint64_t offset, size_t count)
{
    // Compared by subtraction, since offset + count could overflow; the test before it makes sure
    // the subtraction cannot.
    if (!m_mapping.Get() || offset > m_size || count > m_size - offset)
        return nullptr;
    if (m_view && offset >= m_viewStart && offset + count <= m_viewStart + m_viewSize)
        return m_view + (offset - m_viewStart);
    Unmap();
    // A view must begin at a multiple of the granularity. With 65536, offset 70000 starts at 65536
    // and the answer lies 4464 bytes into the view.
    const uint64_t start = offset / m_granularity * m_granularity;
    // At least the window, more if the range asks for it, and cut where the file ends.
    const uint64_t wanted = std::max<uint64_t>(offset - start + count, kWindow);
    const size_t size = static_cast<size_t>(std::min<uint64_t>(wanted, m_size - start));
    m_view = static_cast<const unsigned char*>(MapViewOfFile(
        m_mapping.Get(), FILE_MAP_READ, static_cast<DWORD>(start >> 32),
        static_cast<DWORD>(start & 0xffffffffu), size));
    if (!m_view)
        return nullptr;
    m_viewStart = start;
    m_viewSize = size;
    return m_view + (offset - start);
}

namespace {

// What WritePiece gets through its untyped context. The count is a pointer to the one in Unpack,
// so progress runs on over all entries instead of starting again with each.
struct Writing {
    HANDLE file;
    unsigned long long* done;
    unsigned long long total;
    UnpackProgress* progress;
};

// Called by ExtractZipEntry for each piece of unpacked data. False, also for a short write as on a
// full disk, reports the failure back.
bool WritePiece(void* context, const unsigned char* p, size_t n)
{
    Writing& w = *static_cast<Writing*>(context);
    DWORD wrote = 0;
    if (!WriteFile(w.file, p, static_cast<DWORD>(n), &wrote, nullptr) || wrote != n)
        return false;
    *w.done += n;
    if (w.progress)
        w.progress->Update(*w.done, w.total);
    return true;
}

}  // namespace

namespace {

// Every handle the unpacking opened, closed when it ends; each marked when
// it is of something the unpacking made, for the undo.
struct HeldHandles {
    std::vector<std::pair<HANDLE, bool>> all;
    ~HeldHandles()
    {
        for (const auto& h : all)
            if (h.first)
                CloseHandle(h.first);
    }
    // Takes the handle over and returns it for use; it stays valid until the undo or the end of
    // the unpacking, so the caller must not close it.
    HANDLE Keep(CHandle& h, bool made)
    {
        all.emplace_back(h.Detach(), made);
        return all.back().first;
    }
    // What was made goes again, the last first, each through its own
    // handle: a name swapped meanwhile takes nothing else with it. A folder
    // goes only once what was in it has: its handle closes last.
    void Undo()
    {
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->second) {
                DeleteHeld(it->first);
                CloseHandle(it->first);
                // Keeps the destructor from closing the same handle twice.
                it->first = nullptr;
            }
    }
};

}  // namespace

// Unpacks every entry below the folder, which must end with a backslash. On failure the result
// says why, failedPath names the place and error holds the system's code; on success failedPath is
// empty. A staged run writes under a temporary name first and is undone if it fails; without
// staging, what was written before a failure stays.
Unpacked Unpack(CZipBytes& file, const ZipIndex& index, const std::wstring& folder, bool staged,
                UnpackProgress* progress, std::wstring& failedPath, DWORD& error)
{
    unsigned long long done = 0;
    // The NT family walks below the folder on handles (a link there is
    // refused, a folder swapped meanwhile changes nothing); Windows 95 to Me,
    // which know no links, use the paths.
    const bool held = HeldCalls();
    HeldHandles handles;
    // Windows 95 to Me: what this call made, by name, for the undo.
    std::vector<std::wstring> madeFolders, written;
    Unpacked result = Unpacked::Ok;
    auto stop = [&](Unpacked why) {
        // Taken first, before any cleanup changes it.
        error = GetLastError();
        result = why;
    };
    HANDLE root = nullptr;
    if (held) {
        CHandle top;
        // The folder without its closing backslash, the form it is opened by.
        failedPath = folder.substr(0, folder.size() - 1);
        const HeldOpen opened = OpenHeldFolder(failedPath.c_str(), top);
        if (opened != HeldOpen::Opened)
            stop(opened == HeldOpen::Link ? Unpacked::Link : Unpacked::WriteFailed);
        root = handles.Keep(top, false);
    }
    // The folder last walked to, below the top one, and its handle.
    std::wstring heldName;
    HANDLE heldFolder = root;
    for (const ZipEntry& e : index.entries) {
        if (result != Unpacked::Ok)
            break;
        std::wstring path = folder;
        for (char c : e.name)  // printable ASCII, checked by the reader
            path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
        if (!path.empty() && path.back() == L'\\')
            path.pop_back();
        failedPath = path;
        if (path.size() >= MAX_PATH) {
            // Nothing has failed in the system at this point, so the code that stop picks up is
            // set by hand.
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            stop(Unpacked::WriteFailed);
            break;
        }
        const size_t slash = path.find_last_of(L'\\');
        // An entry for a folder is its own parent, so making the parent is all it takes.
        const std::wstring parent = e.folder ? path : path.substr(0, slash);
        if (!held) {
            if (!MakeFolders(parent, &madeFolders)) {
                stop(Unpacked::WriteFailed);
                break;
            }
        } else if (parent.size() < folder.size()) {
            heldName.clear();
            heldFolder = root;
        } else if (parent.compare(folder.size(), std::wstring::npos, heldName) != 0) {
            // Each folder from the top, opened below the one before it.
            HANDLE at = root;
            // For folder "C:\T\" and parent "C:\T\a\b", from is 5 and to is 6, which opens "a"
            // below the root; then 7 and 8 open "b" below "a"; from becomes 9, past the length of
            // 8, and the walk ends.
            for (size_t from = folder.size(); from <= parent.size() && result == Unpacked::Ok;) {
                size_t to = parent.find(L'\\', from);
                if (to == std::wstring::npos)
                    to = parent.size();
                CHandle next;
                failedPath = parent.substr(0, to);
                const HeldOpen opened = OpenHeld(at, failedPath.c_str() + from, to - from, failedPath.c_str(),
                                                 true, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                 kHeldOpenIf, next);
                if (opened == HeldOpen::Link || opened == HeldOpen::Failed)
                    stop(opened == HeldOpen::Link ? Unpacked::Link : Unpacked::WriteFailed);
                // Only folders created just now are marked for the undo; those that were there
                // before are merely closed.
                at = handles.Keep(next, opened == HeldOpen::Created);
                from = to + 1;
            }
            // Entries that follow in the same folder find it here and skip the walk.
            heldName = parent.substr(folder.size());
            heldFolder = at;
            failedPath = path;
        }
        if (e.folder || result != Unpacked::Ok)
            continue;
        const std::wstring leaf = path.substr(slash + 1);
        const std::wstring target = staged ? path + L".setup-partial" : path;
        CHandle out;
        if (held)
            OpenHeld(heldFolder, target.c_str() + slash + 1, target.size() - slash - 1, target.c_str(), false,
                     GENERIC_WRITE | DELETE, 0, kHeldCreate, out);
        else
            out.Attach(OpenFile(target, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL));
        if (!out.IsValid()) {
            stop(Unpacked::WriteFailed);
            break;
        }
        // Noted before anything is unpacked, so a file left half written is removed as well.
        if (staged && !held)
            written.push_back(target);
        Writing writing = {out.Get(), &done, index.totalSize, progress};
        const ExtractStatus status = ExtractZipEntry(file, e, WritePiece, &writing);
        if (status != ExtractStatus::Ok)
            stop(status == ExtractStatus::Damaged ? Unpacked::Damaged : Unpacked::WriteFailed);
        // Held for the undo while -extract runs; else done with.
        HANDLE kept = held && staged ? handles.Keep(out, true) : nullptr;
        // A file kept for the undo has already left this object, so nothing closes then. On
        // Windows 95 to Me it must close here, as it was opened without sharing and the rename
        // goes by name.
        out.Close();
        // Its own name only now that the CRC matched; never over a file
        // that appeared meanwhile.
        if (staged && result == Unpacked::Ok) {
            if (held ? !RenameHeld(kept, heldFolder, leaf.c_str(), leaf.size()) : !Rename(target, path))
                stop(Unpacked::WriteFailed);
            else if (!held)
                written.back() = path;
        }
    }
    if (result == Unpacked::Ok) {
        failedPath.clear();
    } else if (staged) {
        // Nothing of this run stays behind: a second run finds the folder
        // as it was.
        handles.Undo();
        // Files before folders, and inner folders before outer ones. On NT both lists are empty
        // and the handles have done the work.
        for (auto it = written.rbegin(); it != written.rend(); ++it)
            DeleteOne(*it);
        for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it)
            RemoveFolder(*it);
    }
    return result;
}

void CStarterLog::SetPath(const std::wstring& path)
{
    m_path = path;
    m_refusal.clear();
}

// The caller owns the handle. A refused path is dropped, so later events return at once instead of
// being refused again, and the reason waits in m_refusal until SetPath is called.
HANDLE CStarterLog::OpenForAppend()
{
    if (m_path.empty())
        return INVALID_HANDLE_VALUE;
    LogRefusal why;
    size_t reached;
    const HANDLE file = OpenLogForAppend(m_path.c_str(), why, reached);
    if (why != LogRefusal::None) {
        const std::wstring full = FullPath(m_path);
        m_refusal = "the log " + Utf8(full) +
                    (why == LogRefusal::LinkFile     ? " is a link"
                     : why == LogRefusal::LinkFolder ? " lies in " + Utf8(full.substr(0, reached)) + ", a link"
                     : why == LogRefusal::HardLink   ? " has more than one name (a hard link)"
                                                     : " lies on no drive or share") +
                    ": the one-file setup does not write to it";
        m_path.clear();
    }
    return file;
}

void CStarterLog::Note(const std::string& utf8Event)
{
    CHandle file(OpenForAppend());
    if (!file.IsValid())
        return;
    DWORD high = 0;
    // Both halves count: a file of exactly 4 GB has a low half of 0 as well.
    const bool empty = GetFileSize(file.Get(), &high) == 0 && high == 0;
    SetFilePointer(file.Get(), 0, nullptr, FILE_END);
    SYSTEMTIME now;
    GetLocalTime(&now);
    // A new log on NT starts with the UTF-8 mark; on Windows 95 to Me the text is in the code page
    // and gets none.
    std::string line = (empty && WideCalls() ? "\xEF\xBB\xBF" : "") +
                       LogTimeStamp(LogTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                                            now.wSecond, now.wMilliseconds}) +
                       "  " + LogLineText("one-file setup: " + utf8Event, WideCalls() ? 0 : GetACP()) + "\r\n";
    DWORD wrote = 0;
    WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &wrote, nullptr);
}

void CStarterLog::Append(const std::wstring& other)
{
    // Opened before the log, so a source that cannot be read leaves the log untouched. Write
    // sharing admits a source its writer still has open.
    CHandle from(OpenFile(other, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL));
    if (!from.IsValid())
        return;
    CHandle to(OpenForAppend());
    if (!to.IsValid())
        return;
    SetFilePointer(to.Get(), 0, nullptr, FILE_END);
    char chunk[16384];
    DWORD got = 0, wrote = 0;
    bool first = true;
    // With a mark, a full first chunk of 16384 bytes writes 16381; later chunks go over whole,
    // whatever they begin with.
    while (ReadFile(from.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0) {
        // One byte-order mark, at the start of the file.
        const DWORD skip = first && got >= 3 && chunk[0] == '\xEF' && chunk[1] == '\xBB' &&
                                   chunk[2] == '\xBF'
                               ? 3
                               : 0;
        first = false;
        WriteFile(to.Get(), chunk + skip, got - skip, &wrote, nullptr);
    }
}

// Notes the reason and ends the process. It works with plain system calls and a buffer on the
// stack, since the heap may be what failed, and throws nothing. On Windows 95 to Me no line is
// written.
void EndAbnormally(const std::wstring& logPath, const char* why) noexcept
{
    const UINT code = 1603;
    if (!logPath.empty()) {
        HANDLE file = WideCalls() ? CreateFileW(logPath.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                                FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr)
                                  : INVALID_HANDLE_VALUE;
        BY_HANDLE_FILE_INFORMATION info;
        // Looked at through the open handle, so the answer is about the very file that would be
        // written to: neither a link nor a file with a second name gets the line.
        if (file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info) &&
            !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && info.nNumberOfLinks <= 1) {
            SYSTEMTIME now;
            GetLocalTime(&now);
            char line[200];
            const int n = wsprintfA(
                line, "%04u-%02u-%02u %02u:%02u:%02u.%03u  one-file setup: abnormal end: %s; exit code %u\r\n",
                now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                now.wMilliseconds, why, code);
            DWORD written = 0;
            SetFilePointer(file, 0, nullptr, FILE_END);
            if (n > 0)
                WriteFile(file, line, static_cast<DWORD>(n), &written, nullptr);
        }
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
    // Ends at once, without running destructors or the exit code of loaded libraries, which might
    // hang or fail again in this state. The second call is there should the first return.
    TerminateProcess(GetCurrentProcess(), code);
    ExitProcess(code);
}
