// Shows each dialog of the program in turn and saves a picture of it as a
// BMP file in the folder given on the command line (make screenshots turns
// them into PNG files). Pictures are taken from the screen, so they show
// what a user would see, frame and caption included.
#include "framework/Dialog.h"
#include "framework/WinApp.h"
#include "res/resource.h"
#include "ui/BaseDialog.h"
#include "ui/HelpDlg.h"
#include "ui/HelpText.h"
#include "ui/UiText.h"
#include "ui/WinsockDlg.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string g_folder;

bool SaveWindowPicture(HWND hwnd, const std::string& name)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const DWORD stride = ((static_cast<DWORD>(w) * 3 + 3) & ~3u);
    const DWORD size = stride * static_cast<DWORD>(h);
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
    fh.bfSize = fh.bfOffBits + size;
    bool ok = false;
    if (FILE* f = fopen((g_folder + "\\" + name + ".bmp").c_str(), "wb")) {
        ok = fwrite(&fh, sizeof fh, 1, f) == 1 && fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f) == 1 &&
             fwrite(bits, size, 1, f) == 1;
        fclose(f);
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    printf("%s %s (%dx%d)\n", ok ? "saved" : "could not save", name.c_str(), w, h);
    return ok;
}

HWND ActiveDialog()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lp) -> BOOL {
            char cls[16] = {};
            GetClassNameA(hwnd, cls, sizeof cls);
            if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) && std::string(cls) == "#32770")
                *reinterpret_cast<HWND*>(lp) = hwnd;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// What to do with the dialog that is up at each tick: take its picture,
// then answer it.
struct Shot {
    std::string caption;  // the picture waits for a dialog whose caption starts so
    std::string name;
    UINT msg;
    WPARAM wParam;
};
std::vector<Shot> g_shots;
size_t g_next = 0;
int g_wait = 0;

void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
{
    HWND dialog = ActiveDialog();
    if (!dialog || g_next >= g_shots.size())
        return;
    char caption[256] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    if (std::string(caption).rfind(g_shots[g_next].caption, 0) != 0)
        return;
    if (++g_wait < 8)  // let it settle and paint
        return;
    g_wait = 0;
    const Shot& shot = g_shots[g_next++];
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SaveWindowPicture(dialog, shot.name);
    PostMessageA(dialog, shot.msg, shot.wParam, 0);
}

void RunModal(CDialog& dialog, std::vector<Shot> shots)
{
    g_shots = std::move(shots);
    g_next = 0;
    g_wait = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, OnTick);
    dialog.DoModal();
    KillTimer(nullptr, timer);
}

// The progress window is modeless and hidden until shown. prefix names the
// pictures; the texts are the run's (ui/UiText.h).
void ShootProgress(const std::string& prefix)
{
    auto* progress = new CBaseDialog();
    progress->SetModeless(true);
    if (progress->Create(IDD_PROGRESS)) {
        HWND hwnd = progress->GetSafeHwnd();
        ShowWindow(hwnd, SW_SHOW);
        for (int i = 0; i < 8; ++i) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            Sleep(100);
        }
        SetRunItemText(hwnd, IDC_PROGRESS_TEXT, {MessageId::ProgressInitializing, {}});
        SaveWindowPicture(hwnd, prefix + "progress");
        SetDlgItemTextA(hwnd, IDC_PROGRESS_TEXT, "Installing Java Runtime Environment...");
        SetRunItemText(hwnd, IDC_PROGRESS_TEXT, {MessageId::ProgressInstallingJre, {}});
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Sleep(200);
        SaveWindowPicture(hwnd, prefix + "progress-installing");
        DestroyWindow(hwnd);
    } else {
        delete progress;
    }
}

// As in setup.exe, the help dialog is the application's main window, so
// the About box it opens is owned by it.
struct ShotApp : CWinApp {
    bool InitInstance() override { return false; }
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmdLine, int)
{
    g_folder = cmdLine;
    if (g_folder.empty())
        g_folder = ".";

    ShotApp app;
    CHelpDlg help;
    help.m_bAppMainWindow = true;
    help.m_strHelpText = kHelpText;
    help.m_strTitle = HelpDialogTitle("Demo", "2.1", "setup");
    RunModal(help, {{"Installer", "help", WM_SYSCOMMAND, IDM_ABOUTBOX},
                    {"Info", "about", WM_COMMAND, IDOK},
                    {"Installer", "help-after-about", WM_COMMAND, IDOK}});

    CHelpDlg helpNoName;
    helpNoName.m_strHelpText = kHelpText;
    helpNoName.m_strTitle = HelpDialogTitle("", "", "setup");
    RunModal(helpNoName, {{"setup", "help-without-product-name", WM_COMMAND, IDOK}});

    CWinsockDlg winsock;
    RunModal(winsock, {{"Warning", "winsock2", WM_COMMAND, IDOK}});

    ShootProgress("");

    // The same dialogs as a run with Language=de shows them.
    SetRunLanguage(CMediumMessages(), "de", true);
    CHelpDlg helpDe;
    helpDe.m_bAppMainWindow = true;
    helpDe.m_strHelpText = kHelpText;
    helpDe.m_strTitle = HelpDialogTitle("Demo", "2.1", "setup");
    helpDe.m_strLocalTitle =
        RunTextUtf8({MessageId::HelpTitle, {{"product", "Demo"}, {"version", "2.1"}}});
    helpDe.m_strLocalHeading = RunTextUtf8({MessageId::HelpHeading, {}});
    helpDe.m_strLocalText = RunTextUtf8({MessageId::HelpText, {}});
    RunModal(helpDe, {{"Installationsprogramm", "de-help", WM_SYSCOMMAND, IDM_ABOUTBOX},
                      {"Info", "de-about", WM_COMMAND, IDOK},
                      {"Installationsprogramm", "de-help-after-about", WM_COMMAND, IDOK}});
    CWinsockDlg winsockDe;
    RunModal(winsockDe, {{"Warnung", "de-winsock2", WM_COMMAND, IDOK}});
    ShootProgress("de-");
    return 0;
}
