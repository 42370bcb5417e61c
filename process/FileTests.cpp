/*
 * Answers questions about paths and puts system error numbers into words. Shortening a path falls
 * back to the path as given when the system refuses it. The two existence tests differ in
 * strictness: one has to open the file, the other only has to find a directory entry.
 */
#include "app/SetupApp.h"
#include "framework/ErrorMode.h"
#include "framework/Handles.h"

#include <vector>

std::string SystemErrorText(DWORD error)
{
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                   reinterpret_cast<char*>(&text), 0, nullptr);
    // The system allocates this buffer, hence LocalFree below. An error number without a message
    // leaves the pointer null and gives an empty text.
    std::string result = text ? text : "";
    if (text)
        LocalFree(text);
    return result;
}

std::string CSetupApp::GetShortPath(const std::string& path)
{
    if (path.empty())
        return path;
    CQuietErrorMode quiet;
    // A successful call leaves the last error alone: clear it, so that a
    // stale "invalid parameter" of an earlier call cannot undo this result.
    SetLastError(ERROR_SUCCESS);
    std::vector<char> buf(MAX_PATH);
    DWORD n = GetShortPathNameA(path.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    // For a buffer that is too small the call returns the size needed, otherwise the length
    // without the terminating null. A result below the buffer size therefore means success.
    if (n >= buf.size()) {
        buf.resize(n + 1);
        n = GetShortPathNameA(path.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    }
    std::string result;
    if (n == 0 || n >= buf.size()) {
        const DWORD error = GetLastError();
        result = path;
        DebugBox("Error", SystemErrorText(error), MB_OK | MB_ICONINFORMATION);
        // DebugBox may have changed the last error, which the test below and the caller read.
        SetLastError(error);
    } else {
        result.assign(buf.data(), n);
    }
    if (GetLastError() == ERROR_INVALID_PARAMETER)
        return path;
    return result;
}

// Fails for a directory, which CreateFileA opens only with backup semantics, and for a file that
// another process has locked against reading.
bool CSetupApp::FileExists(const std::string& path)
{
    CQuietErrorMode quiet;
    CHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsValid();
}

// Accepts directories, wildcard patterns and files that cannot be opened, since nothing is opened
// here.
bool CSetupApp::FileFound(const std::string& path)
{
    CQuietErrorMode quiet;
    WIN32_FIND_DATAA data;
    CFindHandle search(FindFirstFileA(path.c_str(), &data));
    return search.IsValid();
}
