#include "ui/UiText.h"

#include "config/AnsiPath.h"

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

std::string RunTextUtf8(const Message& message)
{
    MessageArgs args = message.args;
    for (auto& arg : args)
        arg.second = Utf8FromAnsi(arg.second);
    return FillPlaceholders(g_messages.Text(message.id, g_language), args);
}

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
        DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        InvalidateRect(window, nullptr, TRUE);
        return;
    }
    std::string ansi;
    if (!AnsiFromUtf8(utf8, ansi))
        ansi = english;
    SetWindowTextA(window, ansi.c_str());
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
