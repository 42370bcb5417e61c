/*
 * Takes a folder or file for protected use: one entry is opened by handle, its facts are read and
 * its access list is set through that same handle. TakeFolder runs the sequence: create, open,
 * read facts, ask FolderRefusal, and only then protect. The access list changes only after the
 * refusal check has passed. Failures come back as text or as a system error, so each error is
 * fetched before another call can replace it.
 */
#include "java/WebStartFolders.h"

#include "app/SetupApp.h"
#include "config/SecurityDescriptor.h"

namespace {

// Advapi32's handle forms of file security, looked up: the 95 family lacks
// them. Not SetSecurityInfo: it also rewrites the inherited entries of
// everything below a folder, walking it by name.
template <typename Fn>
Fn Advapi32(const char* name)
{
    // GetModuleHandleA finds only a module that is already loaded and does not load one. A name
    // that is not found gives null, which both users test before calling.
    return reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("advapi32.dll"), name)));
}

typedef BOOL(WINAPI* GetKernelObjectSecurityFn)(HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR,
                                                DWORD, LPDWORD);
typedef BOOL(WINAPI* SetKernelObjectSecurityFn)(HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR);

// An empty string means the owner could not be read; ReadEntryFacts still succeeds then and passes
// the empty owner on.
std::string OwnerOf(HANDLE entry)
{
    static const auto get = Advapi32<GetKernelObjectSecurityFn>("GetKernelObjectSecurity");
    if (!get)
        return std::string();
    std::vector<unsigned char> descriptor(256);
    DWORD needed = 0;
    while (!get(entry, OWNER_SECURITY_INFORMATION, descriptor.data(),
                static_cast<DWORD>(descriptor.size()), &needed)) {
        // Retries only while the system asks for more than the buffer has, so each round grows it
        // and the loop cannot spin: a need of 400 turns 256 bytes into 400.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= descriptor.size())
            return std::string();
        descriptor.resize(needed);
    }
    return DescriptorOwner(descriptor);
}

}  // namespace

std::string CannotProtectText(const std::string& path, DWORD error)
{
    return path + " cannot be protected against changes by users.\n\n" + SystemErrorText(error) +
           "(error " + std::to_string(error) + ")";
}

HANDLE OpenEntryItself(const std::string& path)
{
    // READ_CONTROL is for reading the owner, WRITE_DAC for setting the access list. Without
    // FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened at all.
    return CreateFileA(path.c_str(), READ_CONTROL | WRITE_DAC, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool ReadEntryFacts(HANDLE entry, FolderFacts& facts)
{
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(entry, &info))
        return false;
    facts.attributes = info.dwFileAttributes;
    facts.links = info.nNumberOfLinks;
    facts.owner = OwnerOf(entry);
    return true;
}

DWORD ProtectEntry(HANDLE entry, const std::vector<unsigned char>& security)
{
    static const auto set = Advapi32<SetKernelObjectSecurityFn>("SetKernelObjectSecurity");
    if (!set)
        return ERROR_PROC_NOT_FOUND;
    std::vector<unsigned char> copy = security;
    return set(entry, DACL_SECURITY_INFORMATION, copy.data()) ? ERROR_SUCCESS : GetLastError();
}

std::string TakeFolder(const std::string& path, const std::vector<unsigned char>& security,
                       CHandle& held)
{
    std::vector<unsigned char> copy = security;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, copy.data(), FALSE};
    FolderFacts facts;
    // The descriptor goes in with the creation, so a new folder never exists without it.
    // ERROR_ALREADY_EXISTS is no failure: the entry found is judged below.
    facts.madeNow = CreateDirectoryA(path.c_str(), &attributes) != FALSE;
    if (!facts.madeNow && GetLastError() != ERROR_ALREADY_EXISTS)
        return CannotProtectText(path, GetLastError());
    held.Attach(OpenEntryItself(path));
    if (!held.IsValid() || !ReadEntryFacts(held.Get(), facts))
        return CannotProtectText(path, GetLastError());
    // Wine opens what a symbolic link points to, whatever the flag asks; its
    // name still shows the link.
    const DWORD named = GetFileAttributesA(path.c_str());
    // Only adds the reparse bit to what the handle reported, never clears it.
    if (named != INVALID_FILE_ATTRIBUTES)
        facts.attributes |= named & FILE_ATTRIBUTE_REPARSE_POINT;
    const std::string refusal = FolderRefusal(path, facts);
    // A folder made just now got its security at creation, so only one that was there needs
    // ProtectEntry.
    if (!refusal.empty() || facts.madeNow)
        return refusal;
    const DWORD error = ProtectEntry(held.Get(), security);
    return error == ERROR_SUCCESS ? std::string() : CannotProtectText(path, error);
}

bool CreateFreshFile(const std::string& path, const std::string& bytes,
                     const std::vector<unsigned char>* security)
{
    std::vector<unsigned char> copy = security ? *security : std::vector<unsigned char>();
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, copy.empty() ? nullptr : copy.data(),
                                      FALSE};
    DeleteFileA(path.c_str());
    // CREATE_NEW fails if the name still exists, so a deletion that did not work ends in false
    // instead of a write into the old entry.
    CHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsValid() && WriteAllBytes(file.Get(), bytes);
}

bool WriteAllBytes(HANDLE file, const std::string& bytes)
{
    DWORD written = 0;
    // Empty content succeeds without a write.
    return bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                                       &written, nullptr) &&
                             written == bytes.size());
}
