/*
 * Keeps the current application object for AfxGetApp(), pumps messages while its main window
 * exists, and reads module paths into a growing buffer.
 */
#include "framework/WinApp.h"

#include <vector>

namespace {
CWinApp* g_pApp = nullptr;
}

CWinApp::CWinApp()
{
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

int CWinApp::Run()
{
    if (!m_hMainWnd)
        return ExitInstance();
    MSG msg;
    // WM_QUIT gives 0 and an error -1; both end the loop.
    while (IsWindow(m_hMainWnd) && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    return 0;
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

std::string GetModulePath(HMODULE module)
{
    std::vector<char> buf(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameA(module, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0)
            return std::string();
        // A result that fills the buffer was cut off, so 260 bytes become 520.
        if (n < buf.size())
            return std::string(buf.data(), n);
        buf.resize(buf.size() * 2);
    }
}
