#include "ui/BaseDialog.h"

CBaseDialog::CBaseDialog()
    : m_crBackground(GetSysColor(COLOR_BTNFACE)),
      m_brBackground(CreateSolidBrush(m_crBackground))
{
}

LRESULT CBaseDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        LRESULT base = CDialog::WindowProc(msg, wParam, lParam);
        return reinterpret_cast<LRESULT>(OnCtlColor(reinterpret_cast<HDC>(wParam),
                                                    reinterpret_cast<HWND>(lParam),
                                                    msg - WM_CTLCOLORMSGBOX, base));
    }
    case WM_CLOSE:
        return OnClose();
    case WM_KICKIDLE:
        return OnKickIdle(wParam, lParam);
    default:
        return CDialog::WindowProc(msg, wParam, lParam);
    }
}

HBRUSH CBaseDialog::OnCtlColor(HDC, HWND, UINT kind, LRESULT baseAnswer)
{
    // The colour taken at construction, not the current system colour.
    if (kind == CTLCOLOR_DLG && m_brBackground.IsValid())
        return static_cast<HBRUSH>(m_brBackground.Get());
    return reinterpret_cast<HBRUSH>(baseAnswer);
}

bool CBaseDialog::OnClose()
{
    if (!m_bModeless)
        return false;  // the dialog manager turns it into a cancel
    DestroyWindow();
    return true;
}

LRESULT CBaseDialog::OnKickIdle(WPARAM, LPARAM)
{
    // No control of ours has a command-state handler, so there is nothing
    // to bring up to date while idle.
    return 0;
}

void CBaseDialog::OnOK()
{
    if (!m_bModeless) {
        CDialog::OnOK();
        return;
    }
    if (UpdateData(true))
        DestroyWindow();
}

void CBaseDialog::OnCancel()
{
    if (m_bModeless)
        DestroyWindow();
    else
        CDialog::OnCancel();
}

void CBaseDialog::PostNcDestroy()
{
    CDialog::PostNcDestroy();
    if (m_bModeless)
        delete this;
}
