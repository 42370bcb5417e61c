// Drives added to the Wine prefix for one test through Wine's mount manager,
// the way its configuration tool does it, and removed again at the end. The
// mount manager keeps the prefix's own files (dosdevices links, the Drives
// key) up to date itself.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace harness {

// True when running under Wine.
bool IsWine();

class WineDrives {
public:
    WineDrives();
    ~WineDrives();
    WineDrives(const WineDrives&) = delete;
    WineDrives& operator=(const WineDrives&) = delete;

    // A drive letter for a Linux folder (which need not exist: a CD-ROM drive
    // without its medium) with a GetDriveType type.
    bool Add(char letter, UINT type, const std::string& unixMountPoint);
    bool Remove(char letter);

private:
    bool Define(char letter, UINT type, const char* mountPoint);
    HANDLE m_device = INVALID_HANDLE_VALUE;
    std::vector<char> m_defined;
};

}  // namespace harness
