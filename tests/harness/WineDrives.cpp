/*
 * Defines drive letters for a test by sending requests to Wine's mount manager. The device is
 * opened on construction and stays open until the destructor has taken back each letter that Add
 * recorded. Adding and removing share one request, in which the type DRIVE_NO_ROOT_DIR means
 * removal.
 */
#include "tests/harness/WineDrives.h"

#include <winioctl.h>

#include <cstring>

namespace harness {

bool IsWine()
{
    // Wine's ntdll exports this function; that of Windows does not.
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

namespace {

// The request layout of Wine 8's mount manager.
struct UnixDrive {
    ULONG size, type, fsType;
    DWORD serial;
    ULONGLONG unixDev;
    WCHAR letter;
    USHORT mountPointOffset, deviceOffset, labelOffset;
};

}  // namespace

WineDrives::WineDrives()
{
    // If this fails, the handle stays invalid and later requests return false.
    m_device = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

WineDrives::~WineDrives()
{
    // Has to run before the device is closed. Letters already taken back by Remove are still
    // listed and are simply requested again.
    for (char letter : m_defined)
        Define(letter, DRIVE_NO_ROOT_DIR, nullptr);
    if (m_device != INVALID_HANDLE_VALUE)
        CloseHandle(m_device);
}

bool WineDrives::Add(char letter, UINT type, const std::string& unixMountPoint)
{
    if (!Define(letter, type, unixMountPoint.c_str()))
        return false;
    m_defined.push_back(letter);
    return true;
}

bool WineDrives::Remove(char letter)
{
    return Define(letter, DRIVE_NO_ROOT_DIR, nullptr);
}

bool WineDrives::Define(char letter, UINT type, const char* mountPoint)
{
    const DWORD defineUnixDrive =
        CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
    // The path follows the structure in the same buffer, located by its offset from the start;
    // fields not set below stay zero.
    std::vector<char> buf(sizeof(UnixDrive) + (mountPoint ? std::strlen(mountPoint) + 1 : 0));
    auto* drive = reinterpret_cast<UnixDrive*>(buf.data());
    drive->size = static_cast<ULONG>(buf.size());
    drive->type = type;
    // Expects a capital letter: 'X' is 23 past 'A' and becomes 'x'.
    drive->letter = static_cast<WCHAR>(letter - 'A' + 'a');
    if (mountPoint) {
        drive->mountPointOffset = sizeof(UnixDrive);
        std::strcpy(buf.data() + sizeof(UnixDrive), mountPoint);
    }
    DWORD got = 0;
    return DeviceIoControl(m_device, defineUnixDrive, buf.data(), static_cast<DWORD>(buf.size()),
                           nullptr, 0, &got, nullptr) != FALSE;
}

}  // namespace harness
