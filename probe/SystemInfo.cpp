/*
 * Builds a list of the drives C to Z once, answers questions on size, type, label and readiness
 * from it, and works out the physical memory. The getters by index and by path go through At and
 * Find, which fill the list on first use, so callers need no set order of calls. After a
 * successful fill the list is a snapshot: a disc inserted later goes unseen by the same object.
 * GetDiskSpace and GetTotalMemoryMB keep nothing and ask the system at each call.
 */
#include "probe/SystemInfo.h"

#include "framework/ErrorMode.h"
#include "framework/Handles.h"
#include "framework/SystemLibrary.h"
#include "probe/SystemFacts.h"

namespace {

// MEMORYSTATUSEX, which the headers for our oldest targets do not declare.
struct MemoryStatusEx {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    DWORDLONG ullTotalPhys;
    DWORDLONG ullAvailPhys;
    DWORDLONG ullTotalPageFile;
    DWORDLONG ullAvailPageFile;
    DWORDLONG ullTotalVirtual;
    DWORDLONG ullAvailVirtual;
    DWORDLONG ullAvailExtendedVirtual;
};
// Two 4-byte and seven 8-byte fields make 8 + 56 = 64. The system checks dwLength against this
// size and fails the call when it differs.
static_assert(sizeof(MemoryStatusEx) == 64, "MEMORYSTATUSEX is 64 bytes");

using GlobalMemoryStatusExFn = BOOL(WINAPI*)(MemoryStatusEx*);
using GetDiskFreeSpaceExFn = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);

}  // namespace

bool CSystemInfo::GetDiskSpace(const std::string& path, int64_t& totalBytes, int64_t& freeBytes)
{
    const std::string query = DiskSpaceQueryPath(path, GetACP());
    // The first Windows 95 release lacks GetDiskFreeSpaceEx: a static import
    // would keep the program from starting there at all.
    auto ex = reinterpret_cast<GetDiskFreeSpaceExFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetDiskFreeSpaceExA")));
    if (ex) {
        ULARGE_INTEGER available, total, free;
        if (!ex(query.c_str(), &available, &total, &free))
            return false;
        // Both results are written only after a successful query, so a failure leaves the caller's
        // values as they were.
        totalBytes = static_cast<int64_t>(total.QuadPart);
        freeBytes = static_cast<int64_t>(free.QuadPart);
        return true;
    }
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceA(query.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        return false;
    // Widened before multiplying, as 32 bits would overflow: 64 sectors of 512 bytes make 32768,
    // and 65536 such clusters are already 2147483648 bytes.
    const int64_t cluster = static_cast<int64_t>(sectorsPerCluster) * bytesPerSector;
    totalBytes = cluster * clusters;
    freeBytes = cluster * freeClusters;
    return true;
}

HRESULT CSystemInfo::EnumerateDrives()
{
    if (m_bEnumerated)
        return S_OK;
    // Every listed drive is asked for its size and label, removable ones too.
    CQuietErrorMode quiet;
    m_drives.clear();
    const DWORD mask = GetLogicalDrives();
    if (mask == 0)
        return E_FAIL;
    // Bit 0 of the mask is A, so C is bit 2 and a mask of 0x0C lists C and D. A machine with only
    // A or B ends with an empty list and E_FAIL.
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        // A letter outside the mask has no root; asking for its type anyway
        // costs a round trip to the mount manager per letter under Wine.
        if (!(mask & (1u << (letter - 'A'))))
            continue;
        Drive drive;
        drive.root = std::string(1, letter) + ":\\";
        drive.type = GetDriveTypeA(drive.root.c_str());
        if (drive.type == DRIVE_NO_ROOT_DIR)
            continue;
        m_drives.push_back(drive);
    }
    if (m_drives.empty())
        return E_FAIL;

    for (Drive& drive : m_drives) {
        int64_t total = 0, free = 0;
        // Clears an older error, so that the readiness test below cannot take a stale
        // ERROR_NOT_READY for this drive's.
        SetLastError(ERROR_SUCCESS);
        const bool ok = GetDiskSpace(drive.root, total, free);
        drive.ready = IsDriveReadyAfterQuery(ok, GetLastError());
        // A drive that is not ready stays in the list with its root and type; its sizes remain 0
        // and its label empty.
        if (!drive.ready)
            continue;
        if (ok) {
            drive.total = total;
            drive.free = free;
        }
        // The zeroed buffer is one byte longer than the size passed on, so the label is terminated
        // for lstrlenA.
        char label[MAX_PATH + 1] = {};
        if (GetVolumeInformationA(drive.root.c_str(), label, sizeof label - 1, nullptr, nullptr, nullptr,
                                  nullptr, 0)) {
            CharUpperBuffA(label, lstrlenA(label));
            drive.label = label;
        }
    }
    m_bEnumerated = true;
    return S_OK;
}

const CSystemInfo::Drive* CSystemInfo::Find(const std::string& path)
{
    // The result can be ignored: a failed fill leaves the list empty and the search finds nothing.
    EnumerateDrives();
    const std::string root = DriveRootOfPath(path);
    if (root.empty())
        return nullptr;
    for (const Drive& drive : m_drives)
        if (drive.root == root)
            return &drive;
    return nullptr;
}

const CSystemInfo::Drive* CSystemInfo::At(int index)
{
    EnumerateDrives();
    if (index < 0 || index >= static_cast<int>(m_drives.size()))
        return nullptr;
    // The pointer stays valid because a list that has been filled is not rebuilt.
    return &m_drives[static_cast<size_t>(index)];
}

int CSystemInfo::GetDriveCount()
{
    EnumerateDrives();
    return static_cast<int>(m_drives.size());
}

std::string CSystemInfo::GetDriveRoot(int index)
{
    const Drive* drive = At(index);
    return drive ? drive->root : std::string();
}

int64_t CSystemInfo::GetDriveTotalBytes(int index)
{
    const Drive* drive = At(index);
    return drive ? drive->total : 0;
}

int64_t CSystemInfo::GetDriveFreeBytes(int index)
{
    const Drive* drive = At(index);
    return drive ? drive->free : 0;
}

bool CSystemInfo::IsDriveReady(const std::string& path)
{
    const Drive* drive = Find(path);
    return drive && drive->ready;
}

UINT CSystemInfo::GetDriveTypeOf(const std::string& path)
{
    const Drive* drive = Find(path);
    return drive ? drive->type : DRIVE_UNKNOWN;
}

std::string CSystemInfo::GetVolumeLabel(const std::string& path)
{
    const Drive* drive = Find(path);
    return drive ? drive->label : std::string();
}

int CSystemInfo::GetTotalMemoryMB() const
{
    int mb = 0;
    CModule kernel(LoadSystemLibrary("kernel32.dll"));
    if (kernel.IsValid()) {
        auto statusEx = reinterpret_cast<GlobalMemoryStatusExFn>(
            reinterpret_cast<void*>(GetProcAddress(kernel.Get(), "GlobalMemoryStatusEx")));
        MemoryStatusEx status = {};
        status.dwLength = sizeof(status);
        if (statusEx && statusEx(&status))
            mb = MemoryMBFromStatusEx(status.ullTotalPhys);
    }
    // 0 means that the newer call is absent or failed; its rounding adds one, so a success is
    // above 0.
    if (mb > 0)
        return mb;
    MEMORYSTATUS status = {};
    status.dwLength = sizeof(status);
    GlobalMemoryStatus(&status);
    return MemoryMBFromStatus(status.dwTotalPhys);
}
