// A small program that proves the harness: it shows a message box, starts
// the fake program beside it with arguments, waits for it and writes a file.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    int answer = MessageBoxA(nullptr, "Probe text", "Probe caption", MB_OKCANCEL | MB_ICONINFORMATION);

    char cmd[] = "fake.exe first \"second arg\" third\\";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi = {};
    if (CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }

    HANDLE f = CreateFileA("probe.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        std::string text = answer == IDOK ? "answered OK" : "answered Cancel";
        DWORD w = 0;
        WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &w, nullptr);
        CloseHandle(f);
    }
    return answer == IDOK ? 7 : 8;
}
