#include "ui/UiText.h"

#include "framework/DelayLoad.h"

#include "config/AnsiPath.h"

#include <algorithm>

namespace {

CMediumMessages g_messages;
std::string g_language;
bool g_localized = false;

}  // namespace

void SetRunLanguage(const CMediumMessages& messages, const std::string& language, bool localized)
{
    g_messages = messages;
    g_language = language;
    g_localized = localized;
}

bool RunLocalized()
{
    return g_localized;
}

std::string Utf8FromAnsi(const std::string& ansi)
{
    return Utf8FromWide(WideFromAnsi(ansi));
}

bool AnsiFromUtf8(const std::string& utf8, std::string& ansi)
{
    WideText wide;
    return WideFromUtf8(utf8, wide) && SurvivesAnsiCodePage(wide, ansi);
}

std::string RunTextUtf8(const Message& message, bool argsAreUtf8)
{
    MessageArgs args = message.args;
    if (!argsAreUtf8)
        for (auto& arg : args)
            arg.second = Utf8FromAnsi(arg.second);
    return FillPlaceholders(g_messages.Text(message.id, g_language), args);
}

namespace {

// A control grows to hold a text longer than the template's: a static text
// that wraps gets the lines it needs, the controls below it move down as
// much and the dialog grows with them; a one-line text widens its control,
// and the dialog where it would reach the edge. Measured in pixels with the
// control's own font, so it holds at any DPI.
typedef int(WINAPI * DrawTextWFn)(HDC, LPCWSTR, int, LPRECT, UINT);

// A push button whose text is wider than it grows to the left, where the
// dialogs keep their room (its right edge stays in line with the others).
void FitButton(HWND button, const WideText& text, DrawTextWFn drawTextW)
{
    const LONG kind = GetWindowLongA(button, GWL_STYLE) & 0x0F;
    if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON)
        return;
    HWND dialog = GetParent(button);
    RECT place;
    GetWindowRect(button, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    HDC dc = GetDC(button);
    if (!dc)
        return;
    const HGDIOBJ oldFont =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(button, WM_GETFONT, 0, 0)));
    RECT need = {0, 0, 0, 0};
    drawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, oldFont);
    ReleaseDC(button, dc);
    // Room beside the text as the templates give it: half the height each side.
    const LONG wanted = need.right + (place.bottom - place.top);
    const LONG grow = std::min(wanted - (place.right - place.left), place.left - 4);
    if (grow > 0)
        SetWindowPos(button, nullptr, place.left - grow, place.top, place.right - place.left + grow,
                     place.bottom - place.top, SWP_NOZORDER);
}

void FitToText(HWND control, const WideText& text)
{
    static const auto drawTextW = reinterpret_cast<DrawTextWFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("user32.dll"), "DrawTextW")));
    HWND dialog = GetParent(control);
    char className[16] = "";
    GetClassNameA(control, className, sizeof className);
    if (!drawTextW || !dialog)
        return;
    if (lstrcmpiA(className, "Button") == 0) {
        FitButton(control, text, drawTextW);
        return;
    }
    if (lstrcmpiA(className, "Static") != 0)
        return;
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    const LONG type = style & SS_TYPEMASK;
    const bool oneLine = type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && !oneLine)
        return;
    RECT place, inside;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    // A sunken frame takes its edges from the text's room.
    GetClientRect(control, &inside);
    const int edgeX = place.right - place.left - inside.right;
    const int edgeY = place.bottom - place.top - inside.bottom;
    const int width = inside.right, height = inside.bottom;

    HDC dc = GetDC(control);
    if (!dc)
        return;
    const HGDIOBJ oldFont =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT need = {0, 0, width, 0};
    drawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need,
              DT_CALCRECT | DT_EXPANDTABS | (style & SS_NOPREFIX ? DT_NOPREFIX : 0) |
                  (oneLine ? DT_SINGLELINE : DT_WORDBREAK));
    SelectObject(dc, oldFont);
    ReleaseDC(control, dc);

    RECT client, frame;
    GetClientRect(dialog, &client);
    GetWindowRect(dialog, &frame);
    int growX = 0, growY = 0;
    if (oneLine && need.right > width) {
        SetWindowPos(control, nullptr, 0, 0, need.right + edgeX, height + edgeY,
                     SWP_NOMOVE | SWP_NOZORDER);
        growX = std::max(0L, place.left + need.right + edgeX + place.left / 2 - client.right);
    } else if (!oneLine && need.bottom > height) {
        growY = need.bottom - height;
        SetWindowPos(control, nullptr, 0, 0, width + edgeX, need.bottom + edgeY,
                     SWP_NOMOVE | SWP_NOZORDER);
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r;
            GetWindowRect(child, &r);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            if (child != control && r.top >= place.bottom)
                SetWindowPos(child, nullptr, r.left, r.top + growY, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER);
        }
    }
    if (growX || growY)
        SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left + growX,
                     frame.bottom - frame.top + growY, SWP_NOMOVE | SWP_NOZORDER);
}

}  // namespace

void SetRunText(HWND window, const Message& message)
{
    if (g_localized && window)
        SetRunTextUtf8(window, RunTextUtf8(message), EnglishText(message));
}

void SetRunTextUtf8(HWND window, const std::string& utf8, const std::string& english)
{
    WideText wide;
    if (ReadsWideForms() && WideFromUtf8(utf8, wide)) {
        // Our windows have ANSI procedures: a wide WM_SETTEXT through them
        // would pass the code page on the way. The default procedure keeps
        // the text as it is given.
        DelayDefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        InvalidateRect(window, nullptr, TRUE);
        FitToText(window, wide);
        return;
    }
    std::string ansi;
    if (!AnsiFromUtf8(utf8, ansi))
        ansi = english;
    SetWindowTextA(window, ansi.c_str());
    // Windows 95 to Me measure the text in the code page's form.
    FitToText(window, WideFromAnsi(ansi));
}

void SetRunItemText(HWND dialog, int item, const Message& message)
{
    SetRunText(GetDlgItem(dialog, item), message);
}

std::string UserInterfaceLanguage()
{
    typedef LANGID(WINAPI * UiLanguageFn)();
    LANGID id = 0;
    if (HMODULE kernel = GetModuleHandleA("kernel32.dll")) {
        if (const auto fn = reinterpret_cast<UiLanguageFn>(
                reinterpret_cast<void*>(GetProcAddress(kernel, "GetUserDefaultUILanguage"))))
            id = fn();
    }
    if (id == 0)
        id = GetUserDefaultLangID();
    return LanguageTagOfLangId(id);
}
