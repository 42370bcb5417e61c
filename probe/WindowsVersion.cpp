#include "probe/WindowsVersion.h"

#include "app/SetupApp.h"
#include "app/Effects.h"
#include "probe/VersionRules.h"

#include <string>
#include <vector>

namespace {

// A string value, read without asking for write access and without a length
// limit; false when the key or value is missing or is no string.
bool QueryStringValue(HKEY root, const char* subKey, const char* name, std::string& value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    bool ok = false;
    std::vector<char> buf(256);
    for (;;) {
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(buf.size() - 1);
        LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size);
        if (rc == ERROR_MORE_DATA) {
            buf.resize(size + 2);
            continue;
        }
        if (rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
            buf[size] = '\0';  // the stored value need not be terminated
            value = buf.data();
            ok = true;
        }
        break;
    }
    RegCloseKey(key);
    return ok;
}

// "VersionNumber" of the machine, else of the user; empty when neither has it.
std::string ReadVersionNumber()
{
    const char key[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    std::string value;
    if (QueryStringValue(HKEY_LOCAL_MACHINE, key, "VersionNumber", value) ||
        QueryStringValue(HKEY_CURRENT_USER, key, "VersionNumber", value))
        return value;
    return std::string();
}

}  // namespace

int CSetupApp::DetectWindowsVersion()
{
    OSVERSIONINFOEXA info = {};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) {
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) {
            DebugBox("ERROR", "Error while detecting the operation system version.");
            m_strOSName = "unknown";
            return WV_UNKNOWN;
        }
    }

    std::string versionNumber;
    if (NeedsVersionNumber(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion)) {
        versionNumber = ReadVersionNumber();
        DebugBox("System Version from Registry", versionNumber);
        DebugBox("System Version from API",
                 "System version from API: " + std::to_string(info.dwMajorVersion) + "." +
                     std::to_string(info.dwMinorVersion) + "." +
                     std::to_string(info.dwBuildNumber & 0xFFFF));
    }

    const WindowsVersionVerdict verdict = ClassifyWindowsVersion(
        info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber, versionNumber);
    if (verdict.setsName)
        m_strOSName = verdict.name;
    // Logged when it differs from what was logged before: the version is
    // detected at many steps.
    static int logged = -1;
    if (verdict.id != logged) {
        logged = verdict.id;
        Effects().Note(
            {"Windows version: ", m_strOSName.c_str(), " (", NumberText(verdict.id).c_str(), ")"});
    }
    return verdict.id;
}

bool CSetupApp::IsWindowsVersionAllowed(const std::string& allowed)
{
    if (allowed.empty())
        return true;
    const std::string list = NormaliseAllowedList(allowed);
    return IsVersionInAllowedList(DetectWindowsVersion(), list);
}
