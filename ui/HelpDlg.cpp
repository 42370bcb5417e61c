/*
 * Fills the help dialog's texts from the state of the run and shows it modally, with an About box
 * behind an extra system menu entry. ShowHelpDialog sets the text members before the window
 * exists; OnInitDialog then puts up the plain texts and afterwards replaces those that have a
 * localized form. WindowProc offers system commands and painting to handlers that return false to
 * decline, and declined messages go on to CDialog.
 */
#include "ui/HelpDlg.h"

#include "app/Effects.h"
#include "app/SetupApp.h"
#include "framework/DelayLoad.h"
#include "res/resource.h"
#include "ui/Dpi.h"
#include "ui/HelpText.h"
#include "ui/UiText.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetRunText(m_hWnd, {MessageId::AboutTitle, {}});
    SetRunItemText(m_hWnd, IDC_ABOUT_NAME, {MessageId::AboutName, {}});
    SetRunItemText(m_hWnd, IDC_ABOUT_COPYRIGHT, {MessageId::AboutCopyright, {}});
    return TRUE;
}

// LoadIconA returns a shared icon that must not be destroyed, so a bare handle holds it; the small
// one is loaded unshared and belongs to the CIcon member.
CHelpDlg::CHelpDlg(HWND parent)
    : CDialog(IDD_HELP, parent),
      m_hIcon(LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_MAINICON))),
      m_smallIcon(LoadSmallIcon(AfxGetResourceHandle(), IDI_MAINICON))
{
}

void CHelpDlg::DoDataExchange(CDataExchange& dx)
{
    CDialog::DoDataExchange(dx);
    dx.Control(IDC_HELPTEXT, m_lblText);
    dx.Text(IDC_HELPTEXT, m_strHelpText);
}

BOOL CHelpDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    if (HMENU menu = GetSystemMenu(m_hWnd, FALSE)) {
        // This string decides whether there is an entry at all, in a localized run too. It is also
        // the last choice of wording, after the wide text and its ANSI conversion.
        std::string about = LoadResourceString(IDS_ABOUTBOX);
        if (!about.empty()) {
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            // A localized run's entry is the run's text (a medium may word
            // it), wide where the system reads wide text.
            const std::string utf8 = RunLocalized() ? RunTextUtf8({MessageId::AboutMenu, {}}) : "";
            WideText wide;
            std::string ansi;
            if (!utf8.empty() && ReadsWideForms() && WideFromUtf8(utf8, wide))
                DelayAppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, wide.c_str());
            else
                AppendMenuA(menu, MF_STRING, IDM_ABOUTBOX,
                            !utf8.empty() && AnsiFromUtf8(utf8, ansi) ? ansi.c_str() : about.c_str());
        }
    }

    SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(m_smallIcon.IsValid() ? m_smallIcon.Get() : m_hIcon));
    SetWindowTextA(m_hWnd, m_strTitle.c_str());
    if (!m_strHeading.empty())
        SetDlgItemTextA(m_hWnd, IDC_HELPHEADING, m_strHeading.c_str());
    m_lblText.SetFontName("Tahoma");
    // Localized texts go on after the plain ones, so an empty one leaves the plain text standing.
    if (!m_strLocalTitle.empty())
        SetRunTextUtf8(m_hWnd, m_strLocalTitle, m_strTitle);
    if (!m_strLocalHeading.empty())
        SetRunTextUtf8(GetDlgItem(m_hWnd, IDC_HELPHEADING), m_strLocalHeading,
                       m_strHeading.empty() ? MessageOf(MessageId::HelpHeading).english
                                            : m_strHeading);
    if (!m_strLocalText.empty())
        SetRunTextUtf8(GetDlgItem(m_hWnd, IDC_HELPTEXT), m_strLocalText, m_strHelpText);
    return TRUE;
}

LRESULT CHelpDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SYSCOMMAND:
        if (OnSysCommand(static_cast<UINT>(wParam), lParam))
            return TRUE;
        break;
    case WM_PAINT:
        if (OnPaint())
            return TRUE;
        break;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(OnQueryDragIcon());
    default:
        break;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

bool CHelpDlg::OnSysCommand(UINT id, LPARAM)
{
    // The system uses the low four bits of a WM_SYSCOMMAND id itself, so they are masked off
    // before comparing: 0xF012 counts as 0xF010.
    if ((id & 0xFFF0) != IDM_ABOUTBOX)
        return false;
    CAboutDlg about;
    about.DoModal();
    return true;
}

bool CHelpDlg::OnPaint()
{
    // Only a minimized window is painted here, as its icon; otherwise BeginPaint must not run,
    // because it would validate the area that the default handling still has to paint.
    if (!IsIconic(m_hWnd))
        return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(m_hWnd, &rect);
    // The added 1 rounds an odd gap up: a client width of 37 and an icon of 32 give (5 + 1) / 2 =
    // 3.
    const int x = (rect.right - rect.left - cxIcon + 1) / 2;
    const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
    EndPaint(m_hWnd, &ps);
    return true;
}

HCURSOR CHelpDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

void CSetupApp::ShowHelpDialog()
{
    CHelpDlg dialog;
    char oneFile[2] = "";
    // Only a non-empty value matters, not what it is: one too long for the two bytes makes the
    // call return the size needed, still above 0. An unset or empty variable gives 0.
    const bool oneFileRun = GetEnvironmentVariableA("SETUP_ONE_FILE", oneFile, sizeof oneFile) > 0;
    dialog.m_strHelpText = HelpText(oneFileRun);
    dialog.m_strHeading = HelpHeading(m_strUnknownWord);
    dialog.m_strTitle = HelpDialogTitle(m_strName, m_strVersion, m_strExeName);
    if (RunLocalized()) {
        // Without a product name the title is the executable's name, which has nothing to
        // translate, so the local title stays empty.
        if (!m_strName.empty())
            dialog.m_strLocalTitle =
                RunTextUtf8({MessageId::HelpTitle, {{"product", m_strName}, {"version", m_strVersion}}});
        dialog.m_strLocalHeading =
            m_strUnknownWord.empty()
                ? RunTextUtf8({MessageId::HelpHeading, {}})
                : RunTextUtf8({MessageId::HelpUnknownOption, {{"option", m_strUnknownWord}}});
        const std::string text = RunTextUtf8({MessageId::HelpText, {}});
        dialog.m_strLocalText =
            oneFileRun ? HelpTextWith(text, RunTextUtf8({MessageId::HelpExtractOption, {}})) : text;
    }
    dialog.m_bAppMainWindow = true;
    Effects().Modal(dialog, dialog.m_strTitle.c_str(), IDOK);
}
