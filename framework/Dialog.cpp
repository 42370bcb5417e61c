/*
 * Ties window handles to C++ objects and runs dialogs from resource templates. A control finds its
 * object through a window property and a replaced window procedure, a dialog through
 * GWLP_USERDATA, which is filled in at WM_INITDIALOG; from there messages go to the object's
 * virtual WindowProc. The default OnInitDialog runs the data exchange towards the controls, and
 * OnOK runs it back before closing. At WM_NCDESTROY the link between window and object is cut, so
 * the object can outlive its window.
 */
#include "framework/Dialog.h"

#include "framework/WinApp.h"

#include <vector>

namespace {
// Window property holding the object of a subclassed control.
const char kObjectProperty[] = "SetupWndObject";
}  // namespace

// Falls back to the executable's own module while there is no application object or its instance
// handle is not set.
HINSTANCE AfxGetResourceHandle()
{
    CWinApp* app = AfxGetApp();
    return app && app->m_hInstance ? app->m_hInstance : GetModuleHandleA(nullptr);
}

std::string LoadResourceString(UINT id)
{
    // LoadString cuts at the buffer size without telling: grow until it fits.
    std::vector<char> buf(256);
    for (;;) {
        int n = LoadStringA(AfxGetResourceHandle(), id, buf.data(), static_cast<int>(buf.size()));
        if (n <= 0)
            return std::string();
        // The count leaves out the terminator, so a full buffer of 256 gives 255, which may be a
        // cut string. Only a smaller count proves that the whole text arrived; 255 leads to
        // another try with 512.
        if (static_cast<size_t>(n) < buf.size() - 1)
            return std::string(buf.data(), static_cast<size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

// ---------------------------------------------------------------- CWnd

CWnd::~CWnd()
{
    UnsubclassWindow();
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    return hwnd ? static_cast<CWnd*>(GetPropA(hwnd, kObjectProperty)) : nullptr;
}

bool CWnd::SubclassDlgItem(int id, HWND parent)
{
    HWND hwnd = GetDlgItem(parent, id);
    // A second object on the same window would save SubclassProc as the previous procedure, and
    // Default would then call itself without end.
    if (!hwnd || m_hWnd || FromHandle(hwnd))
        return false;
    // The property must be in place before the procedure is replaced, since SubclassProc finds the
    // object through it.
    if (!SetPropA(hwnd, kObjectProperty, this))
        return false;
    m_hWnd = hwnd;
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc)));
    return true;
}

void CWnd::UnsubclassWindow()
{
    // Does nothing the second time, so the destructor may run it after WM_NCDESTROY already has.
    if (m_hWnd && m_pfnSuper) {
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        RemovePropA(m_hWnd, kObjectProperty);
    }
    m_pfnSuper = nullptr;
    m_hWnd = nullptr;
}

HBRUSH CWnd::OnReflectedCtlColor(HDC, UINT)
{
    return nullptr;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return Default(msg, wParam, lParam);
}

LRESULT CWnd::Default(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return CallWindowProcA(m_pfnSuper, m_hWnd, msg, wParam, lParam);
    return 0;  // a dialog: "not handled", the dialog manager does the rest
}

LRESULT CALLBACK CWnd::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = FromHandle(hwnd);
    if (!wnd)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        // The window goes: give it back its procedure and let it finish there.
        WNDPROC super = wnd->m_pfnSuper;
        // This clears m_pfnSuper, hence the copy taken before it; the last message still has to
        // reach the original procedure.
        wnd->UnsubclassWindow();
        return CallWindowProcA(super, hwnd, msg, wParam, lParam);
    }
    return wnd->WindowProc(msg, wParam, lParam);
}

// ---------------------------------------------------------------- CDataExchange

void CDataExchange::Control(int id, CWnd& control)
{
    // DoDataExchange runs at each UpdateData. SubclassDlgItem refuses an object that is already
    // bound, which would count here as a failed exchange.
    if (control.m_hWnd)
        return;
    if (!control.SubclassDlgItem(id, m_dialog.m_hWnd))
        m_bFail = true;
}

void CDataExchange::Text(int id, std::string& value)
{
    HWND control = GetDlgItem(m_dialog.m_hWnd, id);
    if (!control) {
        m_bFail = true;
        return;
    }
    if (!m_bSaveAndValidate) {
        SetWindowTextA(control, value.c_str());
        return;
    }
    int len = GetWindowTextLengthA(control);
    // One byte more for the terminator: a text of 10 bytes needs 11. The reported length can
    // exceed what is really copied, so the count from GetWindowTextA decides the size of the
    // value.
    std::vector<char> buf(static_cast<size_t>(len) + 1);
    int got = GetWindowTextA(control, buf.data(), len + 1);
    value.assign(buf.data(), static_cast<size_t>(got > 0 ? got : 0));
}

// ---------------------------------------------------------------- CDialog

CDialog::~CDialog()
{
    if (m_hWnd) {
        // Detach first: the object is half gone, no message may reach it.
        HWND hwnd = m_hWnd;
        // With the user data at zero, DialogProc answers FALSE to everything DestroyWindow sends,
        // so neither WindowProc nor PostNcDestroy runs on the dying object.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        m_hWnd = nullptr;
        ::DestroyWindow(hwnd);
    }
}

INT_PTR CDialog::DoModal()
{
    HWND owner = m_hParent;
    // The stored main window is checked with IsWindow because DialogBoxParamA fails when given an
    // owner that no longer exists.
    if (!owner) {
        CWinApp* app = AfxGetApp();
        if (app && app->m_hMainWnd && IsWindow(app->m_hMainWnd))
            owner = app->m_hMainWnd;
    }
    m_bModal = true;
    INT_PTR result = DialogBoxParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_nIDTemplate), owner,
                                     &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    m_bModal = false;
    return result;
}

bool CDialog::Create(UINT idTemplate, HWND parent)
{
    m_nIDTemplate = idTemplate;
    m_hParent = parent;
    m_bModal = false;
    // The object travels as the lParam of WM_INITDIALOG, so OnInitDialog has already run when this
    // returns. The caller's message loop must then serve the dialog.
    return CreateDialogParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(idTemplate), parent,
                              &CDialog::DialogProc, reinterpret_cast<LPARAM>(this)) != nullptr;
}

void CDialog::EndDialog(int result)
{
    // The system call is meant for dialogs run by DoModal and does not destroy a modeless one. A
    // modeless dialog therefore needs its own OnOK and OnCancel, whose base versions end here.
    if (m_hWnd)
        ::EndDialog(m_hWnd, result);
}

bool CDialog::DestroyWindow()
{
    return m_hWnd && ::DestroyWindow(m_hWnd);
}

bool CDialog::UpdateData(bool saveAndValidate)
{
    // A failed step only sets a flag and the exchange goes on, so some values may have changed
    // even when the result is false.
    CDataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(false);
    // TRUE lets the dialog manager set the focus; an override that sets it itself returns FALSE.
    return TRUE;
}

void CDialog::OnOK()
{
    // When the exchange fails, the dialog stays open.
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange&) {}

void CDialog::PostNcDestroy() {}

LRESULT CDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        // Buttons, Enter and Escape; notifications of other kinds are not ours.
        if (HIWORD(wParam) == BN_CLICKED) {
            if (LOWORD(wParam) == IDOK) {
                OnOK();
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                OnCancel();
                return TRUE;
            }
        }
        return FALSE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // A control object of ours answers its own colour request.
        if (CWnd* control = FromHandle(reinterpret_cast<HWND>(lParam))) {
            // The kind counts from WM_CTLCOLORMSGBOX: for a static control 0x0138 - 0x0132 gives
            // 6, which is CTLCOLOR_STATIC. A null brush falls through to FALSE and so to the
            // system's default colours.
            if (HBRUSH brush = control->OnReflectedCtlColor(reinterpret_cast<HDC>(wParam),
                                                           msg - WM_CTLCOLORMSGBOX))
                return reinterpret_cast<LRESULT>(brush);
        }
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CDialog* dialog;
    if (msg == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, lParam);
        dialog->m_hWnd = hwnd;
        // Set before OnInitDialog runs, so that a modal dialog opened from there already finds its
        // owner.
        if (dialog->m_bAppMainWindow && AfxGetApp())
            AfxGetApp()->m_hMainWnd = hwnd;
    } else {
        dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    }
    // WM_SETFONT and the creation messages come before WM_INITDIALOG.
    if (!dialog)
        return FALSE;
    // The object sees this message while its handle is still set. Then the links are cleared,
    // before PostNcDestroy: a destructor run from there finds m_hWnd null and does not destroy the
    // window again. Nothing may touch the object after that call.
    if (msg == WM_NCDESTROY) {
        dialog->WindowProc(msg, wParam, lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        dialog->m_hWnd = nullptr;
        if (AfxGetApp() && AfxGetApp()->m_hMainWnd == hwnd)
            AfxGetApp()->m_hMainWnd = nullptr;
        dialog->PostNcDestroy();  // may delete the object
        return FALSE;
    }
    return static_cast<INT_PTR>(dialog->WindowProc(msg, wParam, lParam));
}
