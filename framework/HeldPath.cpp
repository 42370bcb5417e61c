/*
 * Reaches files by native calls that resolve a name below a folder's handle, and turns failed
 * statuses into Win32 error codes. OpenLogForAppend makes the path full, opens its drive or share
 * by name, then passes one name after another to OpenHeld, each opened folder serving as parent
 * for the next. The entry points live in one shared table; OpenHeld, RenameHeld and DeleteHeld use
 * it without a null check, so HeldCalls() must have returned true first.
 */
#include "framework/HeldPath.h"

#include <winternl.h>

#include <memory>

namespace {

typedef NTSTATUS(NTAPI* CreateFileFn)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                                      PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
typedef NTSTATUS(NTAPI* SetInformationFn)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, ULONG);
typedef ULONG(NTAPI* StatusToErrorFn)(NTSTATUS);

// The native calls, in ntdll, which every NT process has loaded.
struct NativeCalls {
    CreateFileFn create = nullptr;
    SetInformationFn setInformation = nullptr;
    StatusToErrorFn toError = nullptr;
    NativeCalls()
    {
        const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        if (!ntdll)
            return;
        create = reinterpret_cast<CreateFileFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtCreateFile")));
        setInformation = reinterpret_cast<SetInformationFn>(
            reinterpret_cast<void*>(GetProcAddress(ntdll, "NtSetInformationFile")));
        toError = reinterpret_cast<StatusToErrorFn>(
            reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
    }
};

// The table is filled on the first call, and later calls reuse it.
const NativeCalls& Native()
{
    static const NativeCalls calls;
    return calls;
}

// The native options.
const ULONG kDirectoryFile = 0x00000001;
const ULONG kSynchronousIo = 0x00000020;
const ULONG kNonDirectoryFile = 0x00000040;
const ULONG kOpenReparsePoint = 0x00200000;
const ULONG kFileCreated = 2;  // IO_STATUS_BLOCK.Information
const ULONG kRenameInformation = 10;
const ULONG kDispositionInformation = 13;

// Errors and warnings have the top bit set, so they are negative: 0xC0000034 (name not found)
// becomes ERROR_FILE_NOT_FOUND. A success leaves the last error untouched.
bool Succeeded(NTSTATUS status)
{
    if (status >= 0)
        return true;
    SetLastError(Native().toError ? Native().toError(status) : ERROR_ACCESS_DENIED);
    return false;
}

// Length counts bytes, not characters (5 characters give 10), and no terminator is needed, so a
// name can be a slice of a longer path. The text is borrowed and must outlive the result.
UNICODE_STRING Counted(const wchar_t* text, size_t length)
{
    UNICODE_STRING s;
    s.Buffer = const_cast<PWSTR>(text);
    s.Length = s.MaximumLength = static_cast<USHORT>(length * sizeof(wchar_t));
    return s;
}

// Either answer is enough. The handle must have been opened on the reparse point itself, or its
// attributes would be those of the target.
bool IsLink(HANDLE held, const wchar_t* path)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(held, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

// toError is not required, since Succeeded() falls back to ERROR_ACCESS_DENIED without it.
bool HeldCalls()
{
    const NativeCalls& calls = Native();
    // Windows 98 and Me have an ntdll without them.
    return calls.create && calls.setInformation;
}

HeldOpen OpenHeld(HANDLE parent, const wchar_t* name, size_t length, const wchar_t* path, bool folder,
                  DWORD access, DWORD share, unsigned long disposition, CHandle& out)
{
    out.Close();
    UNICODE_STRING counted = Counted(name, length);
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &counted, OBJ_CASE_INSENSITIVE, parent, nullptr);
    IO_STATUS_BLOCK io = {};
    HANDLE opened = nullptr;
    // Synchronous I/O requires SYNCHRONIZE, and IsLink() needs FILE_READ_ATTRIBUTES, so both are
    // added to whatever the caller asks for.
    const NTSTATUS status = Native().create(
        &opened, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &io, nullptr,
        FILE_ATTRIBUTE_NORMAL, share, disposition,
        (folder ? kDirectoryFile : kNonDirectoryFile) | kSynchronousIo | kOpenReparsePoint, nullptr, 0);
    if (!Succeeded(status))
        return HeldOpen::Failed;
    out.Attach(opened);
    // A name made by this very call cannot be a link, so the check is skipped.
    if (io.Information == kFileCreated)
        return HeldOpen::Created;
    if (IsLink(opened, path)) {
        out.Close();
        return HeldOpen::Link;
    }
    return HeldOpen::Opened;
}

HeldOpen OpenHeldFolder(const wchar_t* path, CHandle& out)
{
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
    out.Attach(CreateFileW(path, FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                           nullptr));
    if (!out.IsValid())
        return HeldOpen::Failed;
    if (IsLink(out.Get(), path)) {
        out.Close();
        return HeldOpen::Link;
    }
    return HeldOpen::Opened;
}

bool RenameHeld(HANDLE file, HANDLE folder, const wchar_t* name, size_t length)
{
    // The record ends in the name.
    struct Rename {
        BOOLEAN replace;
        HANDLE root;
        ULONG length;
        WCHAR name[1];
    };
    // The union aligns the bytes for the record and leaves room for MAX_PATH characters after it.
    union {
        Rename record;
        unsigned char bytes[sizeof(Rename) + MAX_PATH * sizeof(wchar_t)];
    } buffer;
    if (length > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    Rename* info = &buffer.record;
    info->replace = FALSE;
    // The name is resolved in this held folder, so no path is looked up again.
    info->root = folder;
    info->length = static_cast<ULONG>(length * sizeof(wchar_t));
    CopyMemory(info->name, name, length * sizeof(wchar_t));
    IO_STATUS_BLOCK io = {};
    return Succeeded(Native().setInformation(file, &io, info, sizeof buffer, kRenameInformation));
}

bool DeleteHeld(HANDLE held, bool remove)
{
    BOOLEAN disposition = remove;
    IO_STATUS_BLOCK io = {};
    return Succeeded(Native().setInformation(held, &io, &disposition, sizeof disposition, kDispositionInformation));
}

HANDLE OpenLogForAppend(const wchar_t* path, LogRefusal& why, size_t& reached)
{
    why = LogRefusal::None;
    reached = 0;
    if (!HeldCalls()) {
        // Windows 95 to Me: the path in the code page, as the system has it.
        char narrow[MAX_PATH * 2];
        if (!WideCharToMultiByte(CP_ACP, 0, path, -1, narrow, sizeof narrow, nullptr, nullptr))
            return INVALID_HANDLE_VALUE;
        return CreateFileA(narrow, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    // The first call counts the terminator, the second does not: for C:\log n is 7, then 6.
    DWORD n = GetFullPathNameW(path, 0, nullptr, nullptr);
    std::unique_ptr<wchar_t[]> full(new wchar_t[n + 1]);
    wchar_t* const text = full.get();
    if (!n || (n = GetFullPathNameW(path, n + 1, text, nullptr)) == 0 || !text[0])
        return INVALID_HANDLE_VALUE;
    // The walk begins at a drive's root or a share; a path of another form
    // (a device, \\?\) cannot be walked, so it is not written.
    size_t at = 0;
    // at becomes the index of the first name below the root: 3 for C:\a\b.log, 12 for
    // \\srv\share\x.log. It stays 0 when no backslash follows the share.
    if (n > 3 && text[1] == L':' && text[2] == L'\\') {
        at = 3;
    } else if (n > 2 && text[0] == L'\\' && text[1] == L'\\' && text[2] != L'?' && text[2] != L'.') {
        const wchar_t* server = wcschr(text + 2, L'\\');
        const wchar_t* share = server ? wcschr(server + 1, L'\\') : nullptr;
        at = share ? static_cast<size_t>(share - text) + 1 : 0;
    }
    if (!at) {
        why = LogRefusal::NoRoot;
        return INVALID_HANDLE_VALUE;
    }
    // The cut keeps the trailing backslash: "C:\" is the root, while "C:" would mean the drive's
    // current folder.
    const wchar_t kept = text[at];
    text[at] = L'\0';
    CHandle folder(CreateFileW(text, FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    text[at] = kept;
    while (folder.IsValid()) {
        size_t end = at;
        while (end < n && text[end] != L'\\')
            ++end;
        const bool file = end == n;
        if (end == at && !file) {
            at = end + 1;
            continue;
        }
        // The path up to this name, for Wine's view of links.
        const wchar_t after = text[end];
        text[end] = L'\0';
        CHandle next;
        // Only the last name may be created; a missing folder on the way makes the open fail.
        const HeldOpen opened =
            file ? OpenHeld(folder.Get(), text + at, end - at, text, false, GENERIC_WRITE, FILE_SHARE_READ,
                            kHeldOpenIf, next)
                 : OpenHeld(folder.Get(), text + at, end - at, text, true, 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, kHeldOpen, next);
        text[end] = after;
        if (opened == HeldOpen::Link) {
            why = file ? LogRefusal::LinkFile : LogRefusal::LinkFolder;
            // With a link at a in C:\a\b.log, reached is 4, the length of "C:\a".
            reached = end;
            return INVALID_HANDLE_VALUE;
        }
        // why stays None here, so the caller has to look at GetLastError().
        if (opened == HeldOpen::Failed)
            break;
        if (file) {
            BY_HANDLE_FILE_INFORMATION info;
            // Asked of the open handle, before the caller gets it and can write.
            if (GetFileInformationByHandle(next.Get(), &info) && info.nNumberOfLinks > 1) {
                why = LogRefusal::HardLink;
                reached = n;
                return INVALID_HANDLE_VALUE;
            }
            return next.Detach();
        }
        folder.Attach(next.Detach());
        at = end + 1;
    }
    return INVALID_HANDLE_VALUE;
}
