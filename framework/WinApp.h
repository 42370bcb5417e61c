// The application object of our small dialog framework: WinMain finds the
// one CWinApp instance and calls its InitInstance exactly once.
#pragma once

#include <windows.h>

#include <string>

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Returns false to end the program at once.
    virtual bool InitInstance() = 0;
    // Runs while the application has a main window; ends at once without one.
    virtual int Run();
    virtual int ExitInstance();

    HINSTANCE m_hInstance = nullptr;
    // Name of the running module without directory and extension.
    std::string m_strExeName;
    // The main window while one is shown (a modal dialog can take the role).
    HWND m_hMainWnd = nullptr;
};

CWinApp* AfxGetApp();

// Full path of a module, without a length limit.
std::string GetModulePath(HMODULE module);
