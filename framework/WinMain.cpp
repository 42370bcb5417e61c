/*
 * Narrows the library search before touching the application object, then fills that object in,
 * initialises it and runs it.
 */
#include "framework/WinApp.h"

#include "app/RunPaths.h"
#include "framework/SystemLibrary.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    LockDllSearchOrder();
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    app->m_hInstance = hInstance;
    app->m_strExeName = ExeBaseName(GetModulePath(nullptr), GetACP());
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
