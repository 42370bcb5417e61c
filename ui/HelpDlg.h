// The help dialog (the command-line options) and the About box that its
// system menu opens.
#pragma once

#include "framework/Dialog.h"
#include "framework/Handles.h"
#include "ui/Label.h"

#include <string>

class CAboutDlg : public CDialog {
public:
    CAboutDlg();

protected:
    BOOL OnInitDialog() override;
};

class CHelpDlg : public CDialog {
public:
    explicit CHelpDlg(HWND parent = nullptr);

    CLabel m_lblText;
    std::string m_strHelpText;
    std::string m_strHeading;  // "" keeps the template's
    std::string m_strTitle;
    // In a localized run: the same in the run's language (UTF-8); "" keeps
    // the texts above.
    std::string m_strLocalText, m_strLocalHeading, m_strLocalTitle;
    HICON m_hIcon;
    // The title bar's icon, drawn at its own size rather than shrunk.
    CIcon m_smallIcon;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // False hands the command to the default handling.
    bool OnSysCommand(UINT id, LPARAM lParam);
    // False when the default handling is to paint.
    bool OnPaint();
    HCURSOR OnQueryDragIcon();
};
