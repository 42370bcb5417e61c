/*
 * Decides whether the calling thread counts as a local administrator by letting Windows judge, not
 * by reading the token's group list. IsUserAdministrator puts an impersonation token on the
 * thread, opens it and passes it to AccessCheckAsAdministrators, which builds a descriptor in
 * memory that grants access to that group alone and runs AccessCheck on it. When the descriptor
 * cannot be built or the check cannot run, the answer is false.
 */
#include "probe/Admin.h"

#include <windows.h>

#include <string>

namespace {

// A line on the standard output, which a windowed program normally lacks.
void WriteStandardOutput(const std::string& line)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (out && out != INVALID_HANDLE_VALUE)
        WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// Frees what LocalAlloc gave, on every path.
class CLocalMemory {
public:
    // LPTR zeroes the block; a failed allocation leaves null, which the caller has to test through
    // Get().
    explicit CLocalMemory(SIZE_T size) : m_p(LocalAlloc(LPTR, size)) {}
    ~CLocalMemory()
    {
        if (m_p)
            LocalFree(m_p);
    }
    CLocalMemory(const CLocalMemory&) = delete;
    CLocalMemory& operator=(const CLocalMemory&) = delete;
    void* Get() const { return m_p; }

private:
    void* m_p;
};

// The question asked under an impersonation token: would a descriptor that
// admits only the local Administrators group let this thread read?
bool AccessCheckAsAdministrators(HANDLE token)
{
    PSID admins = nullptr;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0,
                                  0, 0, 0, &admins))
        return false;

    bool answer = false;
    {
        CLocalMemory descriptorMemory(SECURITY_DESCRIPTOR_MIN_LENGTH);
        // ACL header, one access-allowed entry without its first SID word, the SID.
        const DWORD aclSize = GetLengthSid(admins) + sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD);
        // For this SID with its two sub-authorities the size is 16 + 8 + 12 - 4 = 32 bytes.
        CLocalMemory aclMemory(aclSize);
        auto descriptor = static_cast<PSECURITY_DESCRIPTOR>(descriptorMemory.Get());
        auto acl = static_cast<PACL>(aclMemory.Get());
        const DWORD accessRead = 1, accessWrite = 2;
        if (descriptor && acl && InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) &&
            InitializeAcl(acl, aclSize, ACL_REVISION2) &&
            AddAccessAllowedAce(acl, ACL_REVISION2, accessRead | accessWrite, admins) &&
            SetSecurityDescriptorDacl(descriptor, TRUE, acl, FALSE)) {
            // AccessCheck rejects a descriptor without owner and group. Both are kept as pointers
            // to admins, so the SID may be freed only after the check.
            SetSecurityDescriptorGroup(descriptor, admins, FALSE);
            SetSecurityDescriptorOwner(descriptor, admins, FALSE);
            if (IsValidSecurityDescriptor(descriptor)) {
                GENERIC_MAPPING mapping = {accessRead, accessWrite, 0, accessRead | accessWrite};
                DWORD privileges[5] = {};  // room for one privilege: 20 bytes
                DWORD privilegesLength = sizeof privileges;
                DWORD granted = 0;
                BOOL status = FALSE;
                // The return value tells whether the check ran, status what it decided: a refusal
                // is a successful call with status FALSE and prints nothing.
                if (AccessCheck(descriptor, token, accessRead, &mapping,
                                reinterpret_cast<PPRIVILEGE_SET>(privileges), &privilegesLength, &granted,
                                &status))
                    answer = status != FALSE;
                else
                    WriteStandardOutput("AccessCheck() failed with error " +
                                        std::to_string(GetLastError()) + "\n");
            }
        }
    }
    FreeSid(admins);
    return answer;
}

}  // namespace

bool IsUserAdministrator()
{
    // AccessCheck accepts only an impersonation token, and a process token is a primary one, so
    // the thread is first given a copy it can be checked with.
    ImpersonateSelf(SecurityImpersonation);

    bool answer = false;
    HANDLE token = nullptr;
    BOOL opened = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token);
    if (!opened && GetLastError() == ERROR_NO_TOKEN)
        opened = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    if (opened) {
        answer = AccessCheckAsAdministrators(token);
        CloseHandle(token);
    }

    RevertToSelf();
    return answer;
}
