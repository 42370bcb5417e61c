// Warning shown on Windows 95 when Winsock 2 is missing and the medium has
// no installer for it: OK goes on, Cancel ends the setup.
#pragma once

#include "framework/Dialog.h"
#include "ui/Label.h"

#include <string>

// The operating-system vendor's Winsock 2 update page for Windows 95.
extern const char kWinsockUpdateUrl[];

class CWinsockDlg : public CDialog {
public:
    explicit CWinsockDlg(HWND parent = nullptr);

    CLabel m_lblLink;
    // The address the link opens; kWinsockUpdateUrl unless the caller sets another.
    std::string m_strUpdateUrl;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnInitDialog() override;
};
