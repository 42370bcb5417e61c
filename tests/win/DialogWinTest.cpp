// The dialog layer and the program's dialogs, shown for real under Wine.
// A thread timer runs inside the dialogs' own modal loops (same thread), so
// a script can read a dialog and answer it the way a user would.
#include "framework/WinApp.h"
#include "res/resource.h"
#include "ui/BaseDialog.h"
#include "ui/Dpi.h"
#include "ui/DpiRules.h"
#include "ui/HelpDlg.h"
#include "ui/HelpText.h"
#include "ui/Label.h"
#include "ui/UiText.h"
#include "ui/WinsockDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Reads at most 2047 characters and cuts the rest, so a text compared in full, such as the help
// text, has to fit in the buffer. A null or dead handle leaves the zeroed buffer alone and gives
// an empty string, which makes a comparison fail instead of crashing the test.
std::string Text(HWND hwnd)
{
    char buf[2048] = {};
    GetWindowTextA(hwnd, buf, sizeof buf);
    return buf;
}

std::string ClassOf(HWND hwnd)
{
    char buf[64] = {};
    GetClassNameA(hwnd, buf, sizeof buf);
    return buf;
}

// The dialog of this thread that takes input now (a modal child disables
// its owner), or null.
HWND ActiveDialog()
{
    // The enumeration visits only the thread's top-level windows, so controls never come up. It
    // runs to the end, and if several windows pass the filter the last one visited wins.
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lp) -> BOOL {
            // "#32770" is the window class the system gives its dialogs. The enabled check is what
            // picks the About box and not the help window while both are on screen.
            if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) && ClassOf(hwnd) == "#32770")
                *reinterpret_cast<HWND*>(lp) = hwnd;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Steps run one after another on the active dialog, each when it appears;
// a step returns false to be called again on the next tick.
using Step = std::function<bool(HWND)>;

// State of one run. `next` is the index of the step to call, and `ticks` counts over the whole
// script, not per step, so all the steps share one time limit.
struct Script {
    std::vector<Step> steps;
    size_t next = 0;
    int ticks = 0;
};
// A timer procedure gets no pointer of the caller's, so the running script is reached through this
// global. It holds one script at a time: calls of RunScripted must not be nested.
Script* g_script = nullptr;

void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
{
    Script& s = *g_script;
    HWND dialog = ActiveDialog();
    // 200 ticks of 50 ms make the ten seconds. From tick 201 on, each tick ends whichever dialog
    // is active, so a stuck child box goes first and its owner on a later tick. The code -2
    // matches none of the results the tests expect.
    if (++s.ticks > 200) {  // ten seconds: end whatever hangs, the test fails
        ADD_FAILURE() << "script stuck at step " << s.next;
        if (dialog)
            EndDialog(dialog, -2);
        return;
    }
    // The timer goes on ticking after the last step until the dialog has really closed, so the
    // index has to be checked before it is used.
    if (!dialog || s.next >= s.steps.size())
        return;
    if (s.steps[s.next](dialog))
        ++s.next;
}

// Runs `show` (which shows a modal dialog) with the script's steps.
INT_PTR RunScripted(const std::function<INT_PTR()>& show, std::vector<Step> steps)
{
    // The script lives on this stack frame. That is enough because OnTick is called on this same
    // thread, from the message loop inside `show`.
    Script script{std::move(steps)};
    g_script = &script;
    // With no window the system picks the timer's id, and the returned value is the one KillTimer
    // needs. The dialog's own modal loop dispatches the timer messages to OnTick.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, OnTick);
    INT_PTR result = show();
    KillTimer(nullptr, timer);
    g_script = nullptr;
    // Catches a dialog that ended too early: the result code alone could be right although some
    // checks inside the steps never ran.
    EXPECT_EQ(script.steps.size(), script.next) << "not every step ran";

    return result;
}

// Posts the message instead of sending it, so that the modal loop handles it after the timer
// callback has returned. The step is done once the message is queued; it doesn't wait for the
// dialog to end.
Step Command(WORD id)
{
    return [id](HWND dialog) {
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
        return true;
    };
}

// The key has to go through the message queue: the modal loop's dialog keyboard handling turns
// Escape into IDCANCEL, and a sent message would bypass that loop. It goes to the control with the
// focus, as a real key would, or to the dialog if none has it.
Step Escape()
{
    return [](HWND dialog) {
        HWND focus = GetFocus();
        PostMessageA(focus ? focus : dialog, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        return true;
    };
}

// Takes the way of the title bar's close box: the default handling of SC_CLOSE sends the window a
// WM_CLOSE.
Step CloseBox()
{
    return [](HWND dialog) {
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    };
}

// One way to leave a modal dialog: `answer` is the step that does it, `expected` the code DoModal
// must return.
struct EndCase {
    const char* name;
    Step answer;
    INT_PTR expected;
};

// A base dialog on the progress template that counts its deletions.
class CountedDialog : public CBaseDialog {
public:
    // The counter is the caller's and is written in the destructor, so it must outlive the dialog.
    // The tests declare it first for that reason.
    explicit CountedDialog(int* deleted) : m_pDeleted(deleted) { m_nIDTemplate = IDD_PROGRESS; }
    ~CountedDialog() override { ++*m_pDeleted; }

private:
    int* m_pDeleted;
};

// A dialog that binds a label to the progress template's text.
class LabelDialog : public CBaseDialog {
public:
    LabelDialog() { m_nIDTemplate = IDD_PROGRESS; }
    CLabel m_label;

protected:
    // Ties m_label to the template's text control. The label tests rely on this having happened by
    // the time Create returns.
    void DoDataExchange(CDataExchange& dx) override { dx.Control(IDC_PROGRESS_TEXT, m_label); }
};

// A control that reports no font leaves the structure zeroed, so the checks on height or face name
// fail plainly.
LOGFONTA FontOf(HWND control)
{
    LOGFONTA lf = {};
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
    GetObjectA(font, sizeof lf, &lf);
    return lf;
}

// Returns -1 for a handle that is not an icon or cursor, which equals no system metric and so
// fails the comparison.
int IconWidth(HICON icon)
{
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info))
        return -1;
    BITMAP bitmap = {};
    // A monochrome icon has no colour bitmap. Its mask then holds both halves one above the other,
    // which doubles the height but leaves the width right.
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    // GetIconInfo hands out new copies of the bitmaps, and the caller has to delete them.
    DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

// The image widths of an icon or cursor group resource of this program, in
// their order.
std::vector<int> GroupImageWidths(int id, bool cursor)
{
    HMODULE self = GetModuleHandleA(nullptr);
    HRSRC info = FindResourceA(self, MAKEINTRESOURCEA(id), cursor ? MAKEINTRESOURCEA(12)
                                                                     : MAKEINTRESOURCEA(14));
    HGLOBAL data = info ? LoadResource(self, info) : nullptr;
    const BYTE* group = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
    std::vector<int> widths;
    // A missing resource gives an empty list, which differs from each list the test expects.
    if (!group)
        return widths;
    const DWORD size = SizeofResource(self, info);
    // The number of images is a little-endian word at offset 4: bytes 5 and 0 give 5 | 0 << 8 = 5.
    const int count = group[4] | group[5] << 8;
    // Entries of 14 bytes after the 6-byte header: an icon's width is a
    // byte (0 for 256), a cursor's a word.
    for (int i = 0; i < count && 6u + 14u * (i + 1) <= size; ++i) {
        const BYTE* entry = group + 6 + 14 * i;
        widths.push_back(cursor ? (entry[0] | entry[1] << 8) : (entry[0] ? entry[0] : 256));
    }
    return widths;
}

// GetTempPathA ends the path with a backslash, so callers append a name directly.
std::string TempFolder()
{
    char buf[MAX_PATH];
    GetTempPathA(sizeof buf, buf);
    return buf;
}

// Keeps the closing backslash: C:\bin\test.exe becomes C:\bin\. Without a backslash, npos + 1
// wraps to 0 and the result is empty.
std::string BinDir()
{
    char buf[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    std::string path(buf, n);
    return path.substr(0, path.find_last_of('\\') + 1);
}

}  // namespace

TEST(BaseDialog, ModalEndsWithTheCodeOfTheButtonOrCancelOnClose)
{
    const EndCase cases[] = {
        {"OK", Command(IDOK), IDOK},
        {"Cancel", Command(IDCANCEL), IDCANCEL},
        {"WM_CLOSE", [](HWND d) { return PostMessageA(d, WM_CLOSE, 0, 0) != 0; }, IDCANCEL},
        {"Escape", Escape(), IDCANCEL},
    };
    for (const auto& c : cases) {
        int deleted = 0;
        {
            // The inner block ends the dialog's life before `deleted` is read, so the count of 1
            // also shows that DoModal did not delete the object itself.
            CountedDialog dialog(&deleted);
            HBRUSH background = nullptr;
            auto readBackground = [&](HWND d) {
                // The dialog answers WM_CTLCOLORDLG with the brush for its background. The brush
                // is compared only after DoModal, so the member must still hold it when the window
                // is gone.
                HDC dc = GetDC(d);
                background = reinterpret_cast<HBRUSH>(
                    SendMessageA(d, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                                 reinterpret_cast<LPARAM>(d)));
                ReleaseDC(d, dc);
                return true;
            };
            // The steps run on separate ticks: the background is read while the dialog is surely
            // open, and only then is it told to end.
            EXPECT_EQ(c.expected, RunScripted([&] { return dialog.DoModal(); },
                                              {readBackground, c.answer}))
                << c.name;
            EXPECT_EQ(nullptr, dialog.GetSafeHwnd()) << c.name;
            EXPECT_EQ(dialog.m_brBackground.Get(), background) << c.name;
            EXPECT_EQ(GetSysColor(COLOR_BTNFACE), dialog.m_crBackground);
        }
        EXPECT_EQ(1, deleted) << c.name << ": a modal dialog belongs to its owner's scope";
    }
}

TEST(BaseDialog, ModelessDestroysAndDeletesItselfOnEveryClosePath)
{
    const struct {
        const char* name;
        UINT msg;
        WPARAM wParam;
    } cases[] = {
        {"WM_CLOSE", WM_CLOSE, 0},
        {"IDOK", WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED)},
        {"IDCANCEL", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
    };
    for (const auto& c : cases) {
        int deleted = 0;
        // A modeless dialog has to come from the heap, as closing it deletes the object. After the
        // close message the pointer is dead, so the checks below use only `hwnd` and `deleted`.
        auto* dialog = new CountedDialog(&deleted);
        dialog->SetModeless(true);
        ASSERT_TRUE(dialog->Create(IDD_PROGRESS)) << c.name;
        HWND hwnd = dialog->GetSafeHwnd();
        ASSERT_TRUE(IsWindow(hwnd));
        EXPECT_FALSE(IsWindowVisible(hwnd)) << "whoever creates it shows it";
        EXPECT_EQ("Initializing, please wait...", Text(GetDlgItem(hwnd, IDC_PROGRESS_TEXT)));
        // Sent, not posted: window and object must both be gone when the call returns, with no
        // message loop in between.
        SendMessageA(hwnd, c.msg, c.wParam, 0);
        EXPECT_FALSE(IsWindow(hwnd)) << c.name;
        EXPECT_EQ(1, deleted) << c.name;
    }
}

TEST(BaseDialog, ModelessCreateFailureLeavesTheObjectToItsOwner)
{
    int deleted = 0;
    auto* dialog = new CountedDialog(&deleted);
    dialog->SetModeless(true);
    // No template is expected under this id. Without a window there is no close that could delete
    // the object, so the count stays 0 and the caller deletes it.
    EXPECT_FALSE(dialog->Create(4711));
    EXPECT_EQ(0, deleted);
    delete dialog;
}

TEST(Label, LinkStyleFontAndCursor)
{
    LabelDialog dialog;
    // This dialog is on the stack, so SetModeless is not called: an object that deleted itself
    // here would corrupt memory. DestroyWindow at the end closes only the window.
    ASSERT_TRUE(dialog.Create(IDD_PROGRESS));
    CLabel& label = dialog.m_label;
    HWND hwnd = label.GetSafeHwnd();
    ASSERT_NE(nullptr, hwnd) << "the data exchange binds the label";
    EXPECT_EQ(&label, CWnd::FromHandle(hwnd));

    // Without SS_NOTIFY a static is transparent to the mouse.
    EXPECT_EQ(0, GetWindowLongA(hwnd, GWL_STYLE) & SS_NOTIFY);
    label.SetLink(TRUE);
    EXPECT_EQ(SS_NOTIFY, GetWindowLongA(hwnd, GWL_STYLE) & SS_NOTIFY);
    label.SetLink(FALSE);
    EXPECT_EQ(0, GetWindowLongA(hwnd, GWL_STYLE) & SS_NOTIFY);

    // Chained setters; the face name keeps 31 characters.
    const std::string forty(40, 'F');
    // The name passed has 41 characters. LOGFONT's face name has room for 32 including the closing
    // zero, hence the 31 that remain.
    label.SetText("linked").SetFontName(forty + "x").SetFontUnderline(true);
    EXPECT_EQ("linked", Text(hwnd));
    EXPECT_EQ(std::string(31, 'F'), label.m_lf.lfFaceName);
    // Eight points at the screen's DPI: at 96 the stock font's own height.
    EXPECT_EQ(FontHeightForPoints(8, ScreenDpi()), FontOf(hwnd).lfHeight);
    // The stock font keeps its height at any DPI, so the two agree only at 96. There eight points
    // are 8 * 96 / 72 = 10.67 pixels before rounding.
    if (ScreenDpi() == 96) {
        LOGFONTA stock = {};
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
        EXPECT_EQ(stock.lfHeight, FontOf(hwnd).lfHeight);
    }
    EXPECT_EQ(std::string(31, 'F'), FontOf(hwnd).lfFaceName) << "the control draws with it";
    EXPECT_EQ(1, FontOf(hwnd).lfUnderline);
    label.SetFontName("Tahoma");
    EXPECT_STREQ("Tahoma", FontOf(hwnd).lfFaceName);

    // The colour request is answered by the label itself.
    label.SetTextColor(RGB(1, 2, 3));
    HDC dc = GetDC(hwnd);
    // Puts another colour into the context first, so the RGB(1, 2, 3) read back can only come from
    // the answer to the message.
    SetTextColor(dc, RGB(200, 200, 200));
    // A static asks its parent for colours, so the message goes to the dialog, which has to pass
    // it on to the label.
    LRESULT brush = SendMessageA(dialog.GetSafeHwnd(), WM_CTLCOLORSTATIC,
                                 reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
    EXPECT_EQ(reinterpret_cast<LRESULT>(label.m_hBrush.Get()), brush);
    EXPECT_EQ(RGB(1, 2, 3), GetTextColor(dc));
    EXPECT_EQ(TRANSPARENT, GetBkMode(dc));
    ReleaseDC(hwnd, dc);

    // Over the label the link cursor shows; leaving brings back the one
    // from before, however often the mouse moved.
    HCURSOR before = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    HCURSOR hand = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_LINKHAND));
    ASSERT_NE(nullptr, hand);
    label.SetLinkCursor(hand);
    // Sets a known cursor first, as this is the one the label has to remember and bring back.
    SetCursor(before);
    SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(hand, GetCursor());
    // The hand is already showing at the second move. If the label remembered the current cursor
    // again here, leaving would bring back the hand and not the arrow.
    SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(3, 2));
    // TRUE tells the system that the cursor is settled. Otherwise the default handling would put
    // the window class's cursor back.
    EXPECT_EQ(TRUE, SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(hand, GetCursor());
    SendMessageA(hwnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(before, GetCursor());
    EXPECT_FALSE(label.m_bTracking);

    // The label is a member and outlives its window here, so it must drop the handle when the
    // control is destroyed.
    dialog.DestroyWindow();
    EXPECT_EQ(nullptr, label.GetSafeHwnd()) << "the label lets go of a destroyed control";
}

TEST(Label, ClickOpensTheLinkWithTheShellAndAFailureIsIgnored)
{
    // The link is a program here, so the test can see the shell open it.
    const std::string dir = TempFolder() + "labellink-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    const std::string program = dir + "opened.exe", log = dir + "opened.log";
    // The helper program is copied under a new name, and the file written next to it,
    // opened.exe.fake, names the log. When that log appears, the copy has run.
    ASSERT_TRUE(CopyFileA((BinDir() + "fakeprog.exe").c_str(), program.c_str(), FALSE));
    {
        // Opened without sharing, so the handle must be closed before the click: the started
        // program could not read the file otherwise.
        HANDLE f = CreateFileA((program + ".fake").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        const std::string sidecar = "log=" + log + "\n";
        DWORD written = 0;
        WriteFile(f, sidecar.data(), static_cast<DWORD>(sidecar.size()), &written, nullptr);
        CloseHandle(f);
    }

    LabelDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_PROGRESS));
    // The folder exists but this file doesn't, so the shell call has to fail. It comes first, so
    // the same label must still open a good link afterwards.
    dialog.m_label.SetLink(TRUE).SetLinkUrl(dir + "missing.exe");
    SendMessageA(dialog.m_label.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    EXPECT_TRUE(IsWindow(dialog.GetSafeHwnd())) << "a failing shell call changes nothing";

    dialog.m_label.SetLinkUrl(program);
    SendMessageA(dialog.m_label.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    EXPECT_TRUE(IsWindow(dialog.GetSafeHwnd())) << "the dialog stays open";
    bool opened = false;
    // The shell starts the program in a process of its own, so the log is polled for: up to 600 *
    // 50 ms = 30 seconds, ending as soon as it exists.
    for (int i = 0; i < 600 && !opened; ++i) {
        opened = GetFileAttributesA(log.c_str()) != INVALID_FILE_ATTRIBUTES;
        Sleep(50);
    }
    EXPECT_TRUE(opened) << "the shell did not start " << program;
    Sleep(500);  // let it finish writing before the folder goes
    // The files go first, because RemoveDirectoryA removes only an empty folder.
    for (const std::string& f : {program + ".fake", program, log})
        DeleteFileA(f.c_str());
    RemoveDirectoryA(dir.c_str());
}

TEST(Pictures, CarryAnImageForEachScaleAndLoadAtTheSizeTheSystemAsks)
{
    // 96, 144 and 192 DPI ask for small and big icons of 16/32, 24/48, 32/64.
    const std::vector<int> iconSizes = {16, 24, 32, 48, 64};
    // The lists are compared in resource order, so moving an image within its group fails the test
    // just as a missing size does.
    EXPECT_EQ(iconSizes, GroupImageWidths(IDI_MAINICON, false));
    EXPECT_EQ(iconSizes, GroupImageWidths(IDI_WINSOCKWARN, false));
    EXPECT_EQ((std::vector<int>{32, 48, 64}), GroupImageWidths(IDC_LINKHAND, true));

    HINSTANCE self = GetModuleHandleA(nullptr);
    for (int id : {IDI_MAINICON, IDI_WINSOCKWARN}) {
        EXPECT_EQ(GetSystemMetrics(SM_CXICON), IconWidth(LoadIconA(self, MAKEINTRESOURCEA(id)))) << id;
        // CIcon takes the handle because the small icon is the caller's to free. The icon from
        // LoadIconA above is shared and must not be destroyed.
        CIcon small(LoadSmallIcon(self, id));
        EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), IconWidth(small.Get())) << id;
    }
    EXPECT_EQ(GetSystemMetrics(SM_CXCURSOR),
              IconWidth(LoadCursorA(self, MAKEINTRESOURCEA(IDC_LINKHAND))));

    // Drawn over a colour, the transparent corner keeps it: the colour image
    // is black there, or the background would be tinted.
    const COLORREF background = RGB(200, 100, 50);
    for (int id : {IDI_MAINICON, IDI_WINSOCKWARN}) {
        for (int n : iconSizes) {
            // Asking for a size that the group holds gets that image itself, not a scaled one.
            // Without LR_SHARED the handle is the caller's, so CIcon owns it.
            CIcon icon(static_cast<HICON>(LoadImageA(self, MAKEINTRESOURCEA(id), IMAGE_ICON, n, n, 0)));
            HDC screen = GetDC(nullptr);
            HDC dc = CreateCompatibleDC(screen);
            // Made from the screen's context on purpose: a new memory context holds a one-pixel
            // monochrome bitmap, and a bitmap compatible with that would have no colours.
            CGdiObject bitmap(CreateCompatibleBitmap(screen, n, n));
            ReleaseDC(nullptr, screen);
            HGDIOBJ old = SelectObject(dc, bitmap.Get());
            CGdiObject brush(CreateSolidBrush(background));
            RECT all = {0, 0, n, n};
            FillRect(dc, &all, static_cast<HBRUSH>(brush.Get()));
            EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon.Get(), n, n, 0, nullptr, DI_NORMAL));
            EXPECT_EQ(background, GetPixel(dc, 0, 0)) << id << " at " << n;
            // A point in the lower middle must be covered by the picture: (8, 10) at size 16, (32,
            // 42) at size 64. Without this check an empty icon would pass the corner test.
            EXPECT_NE(background, GetPixel(dc, n / 2, n * 2 / 3)) << id << " at " << n;
            // The bitmap must be out of the context before its owner deletes it at the end of the
            // block, since a selected bitmap can't be deleted.
            SelectObject(dc, old);
            DeleteDC(dc);
        }
    }
    EXPECT_EQ(nullptr, LoadSmallIcon(self, 4711));
}

TEST(WinsockDialog, OkGoesOnAndEveryOtherWayOutCancels)
{
    // Enter is posted as a key to the OK button, so it passes through the modal loop's keyboard
    // handling like Escape does, while the two buttons are answered by command.
    const EndCase cases[] = {
        {"OK", Command(IDOK), IDOK},
        {"Enter", [](HWND d) { return PostMessageA(GetDlgItem(d, IDOK), WM_KEYDOWN, VK_RETURN, 0x001C0001) != 0; }, IDOK},
        {"Cancel Installation", Command(IDCANCEL), IDCANCEL},
        {"Escape", Escape(), IDCANCEL},
        {"close box", CloseBox(), IDCANCEL},
    };
    for (const auto& c : cases) {
        CWinsockDlg dialog;
        EXPECT_EQ(c.expected, RunScripted([&] { return dialog.DoModal(); }, {c.answer})) << c.name;
    }
}

TEST(WinsockDialog, ShowsTheLinkInTheActiveCaptionColourUnderlinedWithTheHand)
{
    CWinsockDlg dialog;
    // Set before DoModal, because the label has its link by the time the first step looks. The
    // test only moves the mouse over the link and never clicks, so this address isn't opened.
    dialog.m_strUpdateUrl = "http://example.invalid/winsock2";
    auto inspect = [&](HWND d) {
        EXPECT_EQ("Warning: Winsock2 required", Text(d));
        EXPECT_EQ("Cancel Installation", Text(GetDlgItem(d, IDCANCEL)));
        HWND link = GetDlgItem(d, IDC_WINSOCK_LINK);
        EXPECT_EQ(link, dialog.m_lblLink.GetSafeHwnd());
        EXPECT_EQ("Microsoft Winsock2 Update", Text(link));
        EXPECT_EQ("http://example.invalid/winsock2", dialog.m_lblLink.m_strLink);
        EXPECT_EQ(SS_NOTIFY, GetWindowLongA(link, GWL_STYLE) & SS_NOTIFY);
        EXPECT_EQ(0, GetWindowLongA(GetDlgItem(d, IDC_WINSOCK_TEXT), GWL_STYLE) & SS_NOTIFY);
        EXPECT_EQ(1, FontOf(link).lfUnderline);
        HDC dc = GetDC(link);
        SendMessageA(d, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(link));
        EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), GetTextColor(dc));
        ReleaseDC(link, dc);
        // Loading the same cursor resource again gives the same shared handle, which is why
        // comparing handles is enough.
        EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_LINKHAND)),
                  dialog.m_lblLink.m_hCursor);
        // Mouse over the link, as the system sends it.
        SendMessageA(link, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
        EXPECT_EQ(dialog.m_lblLink.m_hCursor, GetCursor());
        return true;
    };
    EXPECT_EQ(IDOK, RunScripted([&] { return dialog.DoModal(); }, {inspect, Command(IDOK)}));
    // Checked on a fresh dialog, since the one above had its address replaced.
    EXPECT_EQ(std::string(kWinsockUpdateUrl), CWinsockDlg().m_strUpdateUrl);
}

namespace {
// Gives the control's rectangle in the dialog's client coordinates, so it can be compared with
// GetClientRect. The count of 2 maps the rectangle as its two corner points.
RECT PlaceIn(HWND dialog, HWND control)
{
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A localized run for as long as it lives.
struct RunLanguage {
    // The run's language is global state. The destructor doesn't restore what was set before but
    // always goes back to no messages and no language, so a failed check can't leave German on for
    // the next tests.
    RunLanguage(const CMediumMessages& messages, const char* language)
    {
        SetRunLanguage(messages, language, true);
    }
    ~RunLanguage() { SetRunLanguage(CMediumMessages(), "", false); }
};
}  // namespace

// The German texts, and a text longer than the template's place: the dialog
// makes room for it and keeps the buttons below it, at any DPI.
TEST(WinsockDialog, InTheRunsLanguageTheTextGetsTheRoomItNeeds)
{
    for (bool longText : {false, true}) {
        CMediumMessages messages;
        std::string text = MessageOf(MessageId::WinsockText).german;
        // Each round doubles the text and adds a space, so four rounds give sixteen copies: a
        // length of L becomes 16 * L + 15.
        if (longText)
            for (int i = 0; i < 4; ++i)
                text += " " + text;
        messages.Add("de", MessageId::WinsockText, text);
        RunLanguage language(messages, "de");
        CWinsockDlg plain;
        int templateHeight = 0;
        // Takes the height while English is on, which serves as the template's own; a German run
        // may already have enlarged the text's place.
        auto measure = [&](HWND d) {
            templateHeight = PlaceIn(d, GetDlgItem(d, IDC_WINSOCK_TEXT)).bottom -
                             PlaceIn(d, GetDlgItem(d, IDC_WINSOCK_TEXT)).top;
            return true;
        };
        auto inspect = [&](HWND d) {
            EXPECT_EQ("Warnung: Winsock2 erforderlich", Text(d));
            EXPECT_EQ("Installation abbrechen", Text(GetDlgItem(d, IDCANCEL)));
            EXPECT_EQ("Klicken Sie auf OK, um die Installation fortzusetzen.",
                      Text(GetDlgItem(d, IDC_WINSOCK_CONTINUE)));
            const RECT textPlace = PlaceIn(d, GetDlgItem(d, IDC_WINSOCK_TEXT));
            const RECT link = PlaceIn(d, GetDlgItem(d, IDC_WINSOCK_LINK));
            const RECT ok = PlaceIn(d, GetDlgItem(d, IDOK));
            RECT client;
            GetClientRect(d, &client);
            // Text and link may touch, but a gap is required between link and button. The button
            // must also end inside the client area, so the window has to grow along with the text.
            EXPECT_LE(textPlace.bottom, link.top) << longText;
            EXPECT_LT(link.bottom, ok.top) << longText;
            EXPECT_LE(ok.bottom, client.bottom) << longText;
            if (longText) {
                // Only the long text has a lower bound, as the normal one may fit the template's
                // place without any growth.
                EXPECT_GT(textPlace.bottom - textPlace.top, 3 * templateHeight);
            }
            return true;
        };
        {
            // The template's height, from a run that speaks English.
            SetRunLanguage(CMediumMessages(), "", false);
            EXPECT_EQ(IDOK, RunScripted([&] { return plain.DoModal(); }, {measure, Command(IDOK)}));
            // German has to be back before the dialog under test is created. The guard declared
            // above still resets the language at the end of the round.
            SetRunLanguage(messages, "de", true);
        }
        CWinsockDlg dialog;
        EXPECT_EQ(IDOK, RunScripted([&] { return dialog.DoModal(); }, {inspect, Command(IDOK)}));
    }
}

namespace {
// InitInstance is not called by the test. The object is there to hold m_hMainWnd, which the dialog
// fills although the test never passes it the app.
struct TestApp : CWinApp {
    bool InitInstance() override { return false; }
};
}  // namespace

TEST(HelpDialog, ShowsTextTitleIconAndAboutEntryAndIsTheMainWindow)
{
    TestApp app;
    CHelpDlg dialog;
    dialog.m_strHelpText = kHelpText;
    dialog.m_strTitle = "Installer for Demo 2.1";
    dialog.m_bAppMainWindow = true;
    // The steps share this handle to tell the help window from the About box, as both are dialogs
    // of the same class.
    HWND help = nullptr;

    auto inspect = [&](HWND d) {
        help = d;
        EXPECT_EQ(d, app.m_hMainWnd);
        EXPECT_EQ("Installer for Demo 2.1", Text(d));
        EXPECT_EQ("Command Line Parameters", Text(GetDlgItem(d, IDC_HELPHEADING)));
        EXPECT_EQ(kHelpText, Text(GetDlgItem(d, IDC_HELPTEXT)));
        EXPECT_STREQ("Tahoma", FontOf(GetDlgItem(d, IDC_HELPTEXT)).lfFaceName);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDCANCEL)));
        EXPECT_EQ(reinterpret_cast<LRESULT>(dialog.m_hIcon), SendMessageA(d, WM_GETICON, ICON_BIG, 0));
        // The title bar gets an image of its own size, not the big one shrunk.
        EXPECT_TRUE(dialog.m_smallIcon.IsValid());
        EXPECT_EQ(reinterpret_cast<LRESULT>(dialog.m_smallIcon.Get()),
                  SendMessageA(d, WM_GETICON, ICON_SMALL, 0));
        EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), IconWidth(dialog.m_smallIcon.Get()));
        EXPECT_EQ(GetSystemMetrics(SM_CXICON), IconWidth(dialog.m_hIcon));
        EXPECT_EQ(reinterpret_cast<LRESULT>(dialog.m_hIcon), SendMessageA(d, WM_QUERYDRAGICON, 0, 0));
        EXPECT_NE(0, GetWindowLongA(d, GWL_EXSTYLE) & WS_EX_APPWINDOW);

        HMENU menu = GetSystemMenu(d, FALSE);
        const int count = GetMenuItemCount(menu);
        // The About entry must be the last item, with a separator just before it: with nine items
        // they are at positions 8 and 7.
        EXPECT_EQ(IDM_ABOUTBOX, static_cast<int>(GetMenuItemID(menu, count - 1)));
        EXPECT_EQ(static_cast<UINT>(MF_SEPARATOR), GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR);
        char item[128] = {};
        GetMenuStringA(menu, IDM_ABOUTBOX, item, sizeof item, MF_BYCOMMAND);
        // The literal is split after \xFC because a hex escape takes in as many hex digits as
        // follow, and the "be" of the next word would count as such.
        EXPECT_EQ("Inf&o \xFC" "ber MirelSetup_JVM...", std::string(item));
        // Posted, because the About box runs its own modal loop: a sent message would not return
        // until that box closed, and this step could not finish.
        PostMessageA(d, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        return true;
    };
    auto about = [&](HWND d) {
        // Until the box is up, the active dialog is still the help window. Returning false has the
        // step called again on the next tick, so no fixed wait is needed.
        if (d == help)
            return false;  // the About box is not up yet
        EXPECT_EQ("Info \xFC" "ber MirelSetup_JVM", Text(d));
        EXPECT_EQ(help, GetWindow(d, GW_OWNER)) << "the main window owns it";
        // A modal box disables its owner. ActiveDialog depends on that to find the box and not the
        // window behind it.
        EXPECT_FALSE(IsWindowEnabled(help));
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
    };
    auto backToHelp = [&](HWND d) {
        // The same wait the other way round: the About box may still be closing, and the close
        // command must reach the help window.
        if (d != help)
            return false;
        PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    };
    EXPECT_EQ(IDCANCEL, RunScripted([&] { return dialog.DoModal(); }, {inspect, about, backToHelp}));
    // The app object outlives the dialog, so a handle left in it would point to a destroyed
    // window.
    EXPECT_EQ(nullptr, app.m_hMainWnd) << "gone with its window";
}

TEST(HelpDialog, OkAndEscapeEndIt)
{
    const EndCase cases[] = {
        {"OK", Command(IDOK), IDOK},
        {"Enter", [](HWND d) { return PostMessageA(GetDlgItem(d, IDOK), WM_KEYDOWN, VK_RETURN, 0x001C0001) != 0; }, IDOK},
        {"Escape", Escape(), IDCANCEL},
    };
    for (const auto& c : cases) {
        // A new dialog for each case, with no help text, title or main window role set: it has to
        // end properly with its defaults too.
        CHelpDlg dialog;
        EXPECT_EQ(c.expected, RunScripted([&] { return dialog.DoModal(); }, {c.answer})) << c.name;
    }
}
