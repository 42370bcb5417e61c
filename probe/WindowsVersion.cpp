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

// The figures of RtlGetVersion, which the compatibility layer leaves alone:
// since 8.1 GetVersionEx tells a program without a manifest 6.2. False where
// ntdll lacks it (before 2000); ntdll is in every NT process, so nothing is
// loaded.
bool ReadRealVersion(OSVERSIONINFOEXA& info)
{
    typedef LONG(WINAPI * RtlGetVersionFn)(RTL_OSVERSIONINFOEXW*);
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    auto rtlGetVersion = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                                     reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                               : nullptr;
    if (!rtlGetVersion)
        return false;
    RTL_OSVERSIONINFOEXW real = {};
    real.dwOSVersionInfoSize = sizeof real;
    if (rtlGetVersion(&real) != 0)
        return false;
    info.dwMajorVersion = real.dwMajorVersion;
    info.dwMinorVersion = real.dwMinorVersion;
    info.dwBuildNumber = real.dwBuildNumber;
    info.wProductType = real.wProductType;
    return true;
}

// The machine Windows itself runs on, whatever this process runs as.
std::string NativeArchitecture()
{
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto lookup = [kernel](const char* name) {
        return kernel ? reinterpret_cast<void*>(GetProcAddress(kernel, name)) : nullptr;
    };
    typedef BOOL(WINAPI * IsWow64Process2Fn)(HANDLE, USHORT*, USHORT*);
    typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, BOOL*);
    typedef void(WINAPI * GetNativeSystemInfoFn)(SYSTEM_INFO*);
    // Only this one tells an emulated x86 or x64 process on ARM64 the truth.
    if (auto wow64Process2 = reinterpret_cast<IsWow64Process2Fn>(lookup("IsWow64Process2"))) {
        USHORT process = 0, native = 0;
        if (wow64Process2(GetCurrentProcess(), &process, &native))
            return ArchitectureOfMachine(native);
    }
    SYSTEM_INFO system = {};
    BOOL wow64 = FALSE;
    auto wow64Process = reinterpret_cast<IsWow64ProcessFn>(lookup("IsWow64Process"));
    auto nativeInfo = reinterpret_cast<GetNativeSystemInfoFn>(lookup("GetNativeSystemInfo"));
    if (wow64Process && wow64Process(GetCurrentProcess(), &wow64) && wow64 && nativeInfo)
        nativeInfo(&system);
    else
        GetSystemInfo(&system);  // not emulated: the process's own machine is the native one
    return ArchitectureOfProcessor(system.wProcessorArchitecture);
}

}  // namespace

int CSetupApp::DetectWindowsVersion()
{
    if (m_bIdentifyNewerWindows) {
        m_strOSVersion.clear();
        m_strOSProductType.clear();
        m_strOSArchitecture.clear();
    }
    OSVERSIONINFOEXA info = {};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) {
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        info.wProductType = 0;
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

    WindowsVersionVerdict verdict;
    if (m_bIdentifyNewerWindows) {
        if (info.dwPlatformId == VER_PLATFORM_WIN32_NT)
            ReadRealVersion(info);
        else if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
            info.wProductType = kProductWorkstation;  // no server edition exists
        verdict = ClassifyNewerWindows(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion,
                                       info.dwBuildNumber, info.wProductType, versionNumber);
        m_strOSVersion = WindowsVersionText(info.dwPlatformId, info.dwMajorVersion,
                                            info.dwMinorVersion, info.dwBuildNumber);
        m_strOSProductType = ProductTypeText(info.wProductType);
        m_strOSArchitecture = NativeArchitecture();
    } else {
        verdict = ClassifyWindowsVersion(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion,
                                         info.dwBuildNumber, versionNumber);
    }
    if (verdict.setsName)
        m_strOSName = verdict.name;
    // Logged when it differs from what was logged before: the version is
    // detected at many steps.
    static int logged = -1;
    if (verdict.id != logged) {
        logged = verdict.id;
        Effects().Note(
            {"Windows version: ", m_strOSName.c_str(), " (identifier ",
             NumberText(verdict.id).c_str(), ")"});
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
