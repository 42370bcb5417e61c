// The drive list of the machine (C to Z) and the memory figure.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CSystemInfo {
public:
    CSystemInfo() = default;
    virtual ~CSystemInfo() = default;

    // Fills the list once: 0 on success, E_FAIL when no drive was found (the
    // next query then tries again).
    HRESULT EnumerateDrives();

    int GetDriveCount();
    // By list index; an index outside the list gives "" or 0.
    std::string GetDriveRoot(int index);
    int64_t GetDriveTotalBytes(int index);
    int64_t GetDriveFreeBytes(int index);

    // By path: the drive whose root is the path's first character + ":\".
    bool IsDriveReady(const std::string& path);
    UINT GetDriveTypeOf(const std::string& path);
    std::string GetVolumeLabel(const std::string& path);

    // Physical memory in megabytes, rounded as the installer is told it.
    int GetTotalMemoryMB() const;

    // GetDiskFreeSpaceEx on a root, a lone letter or a UNC share; false with
    // the system's last error when the query fails.
    static bool GetDiskSpace(const std::string& path, int64_t& totalBytes, int64_t& freeBytes);

private:
    struct Drive {
        std::string root;
        UINT type = DRIVE_UNKNOWN;
        std::string label;
        bool ready = false;
        int64_t total = 0;
        int64_t free = 0;
    };
    const Drive* Find(const std::string& path);
    const Drive* At(int index);

    bool m_bEnumerated = false;
    std::vector<Drive> m_drives;
};
