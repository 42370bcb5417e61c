// A static text with its own colour, font and background that can also act
// as a hyperlink: hand cursor while the mouse is over it, the URL opened by
// the shell on a click. A dialog binds it to a static control of its
// template through its data exchange.
#pragma once

#include "framework/Dialog.h"
#include "framework/Handles.h"

#include <string>

class CLabel : public CStatic {
public:
    CLabel();
    ~CLabel() override;

    // Setters return the label, so calls can be chained.
    CLabel& SetText(const std::string& text);
    CLabel& SetTextColor(COLORREF color);
    CLabel& SetFontUnderline(bool underline);
    // The face name keeps at most 31 characters (the LOGFONT field's size).
    CLabel& SetFontName(const std::string& faceName);
    // Link mode adds SS_NOTIFY, without which a static gets no mouse input.
    CLabel& SetLink(BOOL link);
    CLabel& SetLinkUrl(const std::string& url);
    CLabel& SetLinkCursor(HCURSOR cursor);

    HBRUSH OnReflectedCtlColor(HDC dc, UINT kind) override;

    COLORREF m_crText;
    CGdiObject m_hBrush;
    LOGFONTA m_lf;
    CGdiObject m_font;
    std::string m_strLink;
    BOOL m_bLink = TRUE;
    HCURSOR m_hCursor = nullptr;
    HCURSOR m_hOldCursor = nullptr;
    bool m_bTracking = false;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void ReconstructFont();
    void Redraw();
    void OnMouseMove();
    void OnMouseLeave();
    void OnLButtonDown();
};
