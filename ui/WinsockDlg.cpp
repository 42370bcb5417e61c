/*
 * Fills a warning dialog with a clickable link to an update page, laying down English text first
 * and then the run's language over it.
 */
#include "ui/WinsockDlg.h"

#include "res/resource.h"
#include "ui/UiText.h"

const char kWinsockUpdateUrl[] =
    "http://www.microsoft.com/windows95/downloads/contents/WUAdminTools/S_WUNetworkingTools/"
    "W95Sockets2/Default.asp";

CWinsockDlg::CWinsockDlg(HWND parent) : CDialog(IDD_WINSOCK2, parent), m_strUpdateUrl(kWinsockUpdateUrl)
{
}

void CWinsockDlg::DoDataExchange(CDataExchange& dx)
{
    CDialog::DoDataExchange(dx);
    dx.Control(IDC_WINSOCK_LINK, m_lblLink);
}

BOOL CWinsockDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_lblLink.SetText("Microsoft Winsock2 Update");
    // Read once here, so a caller's own address must be in m_strUpdateUrl before the dialog opens.
    m_lblLink.SetLinkUrl(m_strUpdateUrl);
    m_lblLink.SetLink(TRUE).SetTextColor(GetSysColor(COLOR_ACTIVECAPTION)).SetFontUnderline(true);
    m_lblLink.SetLinkCursor(LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_LINKHAND)));
    // These do nothing unless the run is localized, so the English link text above stays. Each may
    // also resize its control, and a wrapped text that grows pushes lower controls down.
    SetRunText(m_hWnd, {MessageId::WinsockTitle, {}});
    SetRunItemText(m_hWnd, IDC_WINSOCK_TEXT, {MessageId::WinsockText, {}});
    SetRunItemText(m_hWnd, IDC_WINSOCK_LINK, {MessageId::WinsockLink, {}});
    SetRunItemText(m_hWnd, IDC_WINSOCK_CONTINUE, {MessageId::WinsockContinue, {}});
    SetRunItemText(m_hWnd, IDCANCEL, {MessageId::WinsockCancel, {}});
    return TRUE;
}
