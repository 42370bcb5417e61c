/*
 * Walks the keys below HKEY_USERS, collects their names and finds out whether a logged-on user is
 * a local administrator. ScanUserHives drives the rest: ParseSid turns a hive name into a SID, the
 * system turns that into an account, and IsUserInAdministrators is asked only if
 * HasVolatileEnvironment holds for the hive. A hive that fails a step is passed over, and the scan
 * goes on.
 */
#include "config/UserHives.h"

#include "config/RegistryKey.h"
#include "config/SidText.h"
#include "framework/Handles.h"
#include "framework/SystemLibrary.h"

#include <lmaccess.h>

#include <vector>

namespace {

// The functions are looked up at run time, so these types must match the system's signatures,
// calling convention included.
typedef DWORD(WINAPI* NetUserGetLocalGroupsFn)(LPCWSTR, LPCWSTR, DWORD, DWORD, LPBYTE*, DWORD,
                                                LPDWORD, LPDWORD);
typedef DWORD(WINAPI* NetApiBufferFreeFn)(LPVOID);

// Frees what AllocateAndInitializeSid gave.
class CSid {
public:
    CSid() = default;
    ~CSid()
    {
        if (m_p)
            FreeSid(m_p);
    }
    CSid(const CSid&) = delete;
    CSid& operator=(const CSid&) = delete;
    // Does not free a SID already held, so each object is to be filled only once.
    PSID* Out() { return &m_p; }
    PSID Get() const { return m_p; }

private:
    PSID m_p = nullptr;
};

// A hive name read as a security identifier: "S-" revision, authority in
// hexadecimal, up to eight sub-authorities. False when fewer than three
// fields are there.
bool ParseSid(const std::string& name, CSid& sid)
{
    const SidFields f = ParseSidFields(name);
    if (f.count < 3)
        return false;
    // The authority is six bytes, high byte first. The parsed number has 32 bits, so the first two
    // are zero: 5 becomes 0, 0, 0, 0, 0, 5.
    SID_IDENTIFIER_AUTHORITY id = {{0, 0, static_cast<BYTE>(f.authority >> 24),
                                    static_cast<BYTE>(f.authority >> 16),
                                    static_cast<BYTE>(f.authority >> 8),
                                    static_cast<BYTE>(f.authority)}};
    // The call takes eight sub-authorities whatever the count says; those not read are zero from
    // SidFields. The parser stops at ten fields, so the count passed is at most 8.
    return AllocateAndInitializeSid(&id, static_cast<BYTE>(f.count - 2), f.sub[0], f.sub[1],
                                    f.sub[2], f.sub[3], f.sub[4], f.sub[5], f.sub[6], f.sub[7],
                                    sid.Out()) != 0;
}

}  // namespace

bool HasVolatileEnvironment(HKEY users, const std::string& hive)
{
    CRegistryKey key;
    if (key.Open(users, hive + "\\Volatile Environment", KEY_READ) != ERROR_SUCCESS)
        return false;
    return RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool IsUserInAdministrators(const std::string& account)
{
    CModule netapi(LoadSystemLibrary("netapi32.dll"));
    if (!netapi.IsValid())
        return false;
    auto getGroups = reinterpret_cast<NetUserGetLocalGroupsFn>(
        reinterpret_cast<void*>(GetProcAddress(netapi.Get(), "NetUserGetLocalGroups")));
    auto bufferFree = reinterpret_cast<NetApiBufferFreeFn>(
        reinterpret_cast<void*>(GetProcAddress(netapi.Get(), "NetApiBufferFree")));
    if (!getGroups || !bufferFree)
        return false;

    // The length -1 makes the count include the terminating zero, so the converted name is
    // terminated.
    int wideLength = MultiByteToWideChar(CP_ACP, 0, account.c_str(), -1, nullptr, 0);
    if (wideLength <= 0)
        return false;
    // A plain buffer: the library's wide string class alone weighs 35 KB.
    std::vector<wchar_t> wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_ACP, 0, account.c_str(), -1, wide.data(), wideLength);

    LPBYTE buffer = nullptr;
    DWORD read = 0, total = 0;
    // Level 0 asks for group names only, and LG_INCLUDE_INDIRECT adds groups the account reaches
    // through global groups. The system allocates the buffer, which must go back through
    // NetApiBufferFree, even after an error that left one.
    if (getGroups(nullptr, wide.data(), 0, LG_INCLUDE_INDIRECT, &buffer, MAX_PREFERRED_LENGTH,
                  &read, &total) != 0) {
        if (buffer)
            bufferFree(buffer);
        return false;
    }

    bool member = false;
    SID_IDENTIFIER_AUTHORITY nt = {SECURITY_NT_AUTHORITY};
    CSid administrators;
    // Builds S-1-5-32-544. The group is compared by SID because its name depends on the language
    // of Windows.
    if (AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0,
                                 0, 0, 0, 0, 0, administrators.Out())) {
        const LOCALGROUP_USERS_INFO_0* groups = reinterpret_cast<LOCALGROUP_USERS_INFO_0*>(buffer);
        for (DWORD i = 0; i < read; ++i) {
            DWORD sidSize = 0, domainSize = 0;
            SID_NAME_USE use;
            // This first call only asks for the sizes and is expected to fail. A size still at 0
            // means that the name could not be resolved, which ends the search.
            LookupAccountNameW(nullptr, groups[i].lgrui0_name, nullptr, &sidSize, nullptr,
                               &domainSize, &use);
            if (sidSize == 0)
                break;
            std::vector<BYTE> sid(sidSize);
            std::vector<wchar_t> domain(domainSize + 1);
            if (!LookupAccountNameW(nullptr, groups[i].lgrui0_name, sid.data(), &sidSize,
                                    domain.data(), &domainSize, &use))
                break;
            if (EqualSid(sid.data(), administrators.Get())) {
                member = true;
                break;
            }
        }
    }
    // The loop is left by break and not by return, so that the buffer is freed here on each path.
    bufferFree(buffer);
    return member;
}

bool ScanUserHives(std::vector<std::string>* hives)
{
    CRegistryKey users;
    if (users.Open(HKEY_USERS, "", KEY_READ) != ERROR_SUCCESS)
        return false;

    bool result = false;
    char name[MAX_PATH + 1];
    for (DWORD index = 0;; ++index) {
        // Holds the buffer size going in and the name's length coming out, so it is set again for
        // each key.
        DWORD length = sizeof name;
        if (RegEnumKeyExA(users.Get(), index, name, &length, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS)
            break;
        std::string hive(name, length);
        // A name like "S-1-5-21-1-2-3-1001_Classes" would parse as the user's own SID, so it has
        // to be dropped before that step.
        if (lstrcmpiA(hive.c_str(), ".default") == 0 || hive.find("Classes") != std::string::npos)
            continue;
        // Added before the SID is parsed, so the list also gets names that are no SID or have no
        // account.
        if (hives)
            hives->push_back(hive);

        CSid sid;
        if (!ParseSid(hive, sid))
            continue;
        char account[1024], domain[1024];
        DWORD accountSize = sizeof account, domainSize = sizeof domain;
        SID_NAME_USE use;
        if (!LookupAccountSidA(nullptr, sid.Get(), account, &accountSize, domain, &domainSize,
                               &use))
            continue;
        // A hit does not end the loop, because the remaining hives still have to be listed.
        if (HasVolatileEnvironment(users.Get(), hive) &&
            IsUserInAdministrators(std::string(domain) + "\\" + account))
            result = true;
    }
    return result;
}

bool IsInteractiveUserAdmin()
{
    return ScanUserHives(nullptr);
}
