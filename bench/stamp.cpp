// Stands in for the Java launcher: writes the performance-counter reading
// taken the moment it runs into "<its own path>.stamp" (or the file that
// STAMP_FILE names, for a launcher whose folder goes when the run ends),
// then ends.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    char named[MAX_PATH];
    const DWORD given = GetEnvironmentVariableA("STAMP_FILE", named, sizeof named);
    const std::string path = given && given < sizeof named ? std::string(named, given)
                                                            : std::string(self, n) + ".stamp";
    const std::string text = std::to_string(now.QuadPart);
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(f);
    }
    return 0;
}
