// Our small dialog layer: window objects bound to window handles, dialogs
// run modal or modeless from resource templates, controls of a template
// bound to control objects by subclassing. Every message goes through one
// virtual procedure per object; handlers are plain virtual functions.
#pragma once

#include <windows.h>

#include <string>

// Idle message of the modal loops of the dialog framework we replace; we
// keep its number so that a dialog answers it the same way.
constexpr UINT WM_KICKIDLE = 0x036A;

// A window object bound to one window handle. Control objects are bound by
// subclassing (SubclassDlgItem) and find themselves again through a window
// property, so a window that is not ours is never mistaken for one.
class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    // The object subclassed onto this window, or null.
    static CWnd* FromHandle(HWND hwnd);

    // Binds the control `id` of `parent` to this object. False when there
    // is no such control or this object is bound already.
    bool SubclassDlgItem(int id, HWND parent);
    // Gives the window back its own procedure.
    void UnsubclassWindow();

    // A WM_CTLCOLOR* request from this control, passed on by its dialog.
    // Returns the brush to paint with, or null to leave it to the dialog.
    virtual HBRUSH OnReflectedCtlColor(HDC dc, UINT kind);

    HWND m_hWnd = nullptr;

protected:
    // Every message of a subclassed window arrives here.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // The window's own handling of a message.
    LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    WNDPROC m_pfnSuper = nullptr;
};

// Base of control objects bound to static controls of a template.
class CStatic : public CWnd {};

class CDialog;

// One round of data exchange between a dialog object and its controls.
class CDataExchange {
public:
    CDataExchange(CDialog& dialog, bool saveAndValidate)
        : m_dialog(dialog), m_bSaveAndValidate(saveAndValidate)
    {
    }
    bool Saving() const { return m_bSaveAndValidate; }
    bool Failed() const { return m_bFail; }

    // Binds `control` to the template control `id` the first time.
    void Control(int id, CWnd& control);
    // Copies the control's text to `value` when saving, else the reverse.
    void Text(int id, std::string& value);

private:
    CDialog& m_dialog;
    bool m_bSaveAndValidate;
    bool m_bFail = false;
};

class CDialog : public CWnd {
public:
    explicit CDialog(UINT idTemplate = 0, HWND parent = nullptr)
        : m_nIDTemplate(idTemplate), m_hParent(parent)
    {
    }
    // A window still open is destroyed without calling back into the object.
    ~CDialog() override;

    // Runs the dialog modally. Without a parent, the application's main
    // window (when there is one) owns it. Returns the code given to
    // EndDialog, or -1 when the dialog cannot be created.
    INT_PTR DoModal();
    // Creates the dialog modeless from template `idTemplate`. On failure the
    // caller still owns the object.
    bool Create(UINT idTemplate, HWND parent = nullptr);

    void EndDialog(int result);
    bool DestroyWindow();
    // Exchanges data with the controls; false when a value was refused.
    bool UpdateData(bool saveAndValidate = true);

    // The dialog becomes the application's main window while it exists.
    bool m_bAppMainWindow = false;

protected:
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange& dx);
    // Called after the window is gone; a self-deleting dialog deletes itself here.
    virtual void PostNcDestroy();
    // The dialog procedure of this object: returns TRUE for a handled
    // message, or the value itself for those that return one
    // (WM_CTLCOLOR*, WM_QUERYDRAGICON, WM_INITDIALOG).
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDTemplate;
    HWND m_hParent;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool m_bModal = false;
};

// The module that holds our resources.
HINSTANCE AfxGetResourceHandle();
// A string resource, empty when it is missing.
std::string LoadResourceString(UINT id);
