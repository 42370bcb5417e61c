// Dialog base of the program: paints its background in the button-face
// colour taken when it is built, and runs modal or modeless. A modeless one
// destroys its window on OK, Cancel and Close, and then deletes itself.
#pragma once

#include "framework/Dialog.h"
#include "framework/Handles.h"

class CBaseDialog : public CDialog {
public:
    // The template goes to Create (modeless) or is set by a derived class.
    CBaseDialog();

    void SetModeless(bool modeless) { m_bModeless = modeless; }

    COLORREF m_crBackground;
    bool m_bModeless = false;
    CGdiObject m_brBackground;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    void OnOK() override;
    void OnCancel() override;

    HBRUSH OnCtlColor(HDC dc, HWND control, UINT kind, LRESULT baseAnswer);
    // False hands the message to the dialog manager's own handling.
    bool OnClose();
    LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
};
