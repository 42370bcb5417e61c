#include "ui/Label.h"

#include "framework/DelayLoad.h"
#include "ui/Dpi.h"
#include "ui/DpiRules.h"

#include <algorithm>
#include <cstring>

CLabel::CLabel()
    : m_crText(GetSysColor(COLOR_WINDOWTEXT)),
      m_hBrush(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)))
{
    std::memset(&m_lf, 0, sizeof m_lf);
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof m_lf, &m_lf);
    // The stock font keeps its 96 DPI height on a scaled display, where the
    // dialog's own text grows: size it as the templates' 8 points.
    m_lf.lfHeight = FontHeightForPoints(8, ScreenDpi());
    m_lf.lfWidth = 0;
    m_font.Attach(CreateFontIndirectA(&m_lf));
}

CLabel::~CLabel()
{
    // The control may outlive us: it must not keep drawing with our font.
    if (m_hWnd)
        SendMessageA(m_hWnd, WM_SETFONT, 0, FALSE);
}

CLabel& CLabel::SetText(const std::string& text)
{
    if (m_hWnd)
        SetWindowTextA(m_hWnd, text.c_str());
    return *this;
}

CLabel& CLabel::SetTextColor(COLORREF color)
{
    m_crText = color;
    Redraw();
    return *this;
}

CLabel& CLabel::SetFontUnderline(bool underline)
{
    m_lf.lfUnderline = underline ? 1 : 0;
    ReconstructFont();
    Redraw();
    return *this;
}

CLabel& CLabel::SetFontName(const std::string& faceName)
{
    const size_t n = std::min(faceName.size(), sizeof m_lf.lfFaceName - 1);
    std::memcpy(m_lf.lfFaceName, faceName.data(), n);
    m_lf.lfFaceName[n] = '\0';
    ReconstructFont();
    Redraw();
    return *this;
}

CLabel& CLabel::SetLink(BOOL link)
{
    m_bLink = link;
    if (m_hWnd) {
        LONG_PTR style = GetWindowLongPtrA(m_hWnd, GWL_STYLE);
        style = link ? (style | SS_NOTIFY) : (style & ~static_cast<LONG_PTR>(SS_NOTIFY));
        SetWindowLongPtrA(m_hWnd, GWL_STYLE, style);
    }
    return *this;
}

CLabel& CLabel::SetLinkUrl(const std::string& url)
{
    m_strLink = url;
    return *this;
}

CLabel& CLabel::SetLinkCursor(HCURSOR cursor)
{
    m_hCursor = cursor;
    return *this;
}

void CLabel::ReconstructFont()
{
    HFONT font = CreateFontIndirectA(&m_lf);
    // The static control draws with the font it was given, whatever the
    // colour request selected: hand it the new one before the old one goes.
    if (m_hWnd && font)
        SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    m_font.Attach(font);
}

void CLabel::Redraw()
{
    if (m_hWnd)
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

HBRUSH CLabel::OnReflectedCtlColor(HDC dc, UINT kind)
{
    if (kind == CTLCOLOR_STATIC) {
        SelectObject(dc, m_font.Get());
        ::SetTextColor(dc, m_crText);
        SetBkMode(dc, TRANSPARENT);
    }
    return static_cast<HBRUSH>(m_hBrush.Get());
}

void CLabel::OnMouseMove()
{
    HCURSOR previous = SetCursor(m_hCursor);
    // Every move sets the cursor again; only the one from before the label
    // took over is worth restoring on leaving.
    if (previous != m_hCursor)
        m_hOldCursor = previous;
    if (!m_bTracking) {
        TRACKMOUSEEVENT track = {};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE | TME_HOVER;
        track.hwndTrack = m_hWnd;
        track.dwHoverTime = 50;
        if (DelayTrackMouseEvent(&track))
            m_bTracking = true;
    }
}

void CLabel::OnMouseLeave()
{
    m_bTracking = false;
    if (m_hOldCursor)
        SetCursor(m_hOldCursor);
}

void CLabel::OnLButtonDown()
{
    // A missing browser or an empty address is not worth a message.
    DelayShellExecute(nullptr, "open", m_strLink.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

LRESULT CLabel::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_LBUTTONDOWN:
        OnLButtonDown();
        break;
    case WM_MOUSEMOVE:
        OnMouseMove();
        break;
    case WM_SETCURSOR:
        return TRUE;  // keep the class cursor from coming back
    case WM_MOUSELEAVE:
        OnMouseLeave();
        break;
    default:
        break;
    }
    return Default(msg, wParam, lParam);
}
