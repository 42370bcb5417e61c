/*
 * Connects the choice of a path's form to the running Windows system: its ANSI code page, short
 * names, current directory and message boxes. CSystemPathHost supplies these to ChooseAnsiPath and
 * to the SettleCurrentDirectory that takes a host, and one shared converter without state does the
 * conversions. The SettleCurrentDirectory defined here reads the folder in wide form and passes it
 * on; when no usable name results, the message comes back through the host's ShowMessage to
 * ShowWideMessage.
 */
#include "config/AnsiPath.h"

#include "app/Effects.h"

#include "framework/DelayLoad.h"

#include <windows.h>

#include <vector>

namespace {

// The system's ANSI code page. With the UTF-8 code page of newer systems
// the converter takes no default-character report; the round trip still
// catches what does not survive (a lone surrogate).
class CAnsiCodePage : public ICodePage {
public:
    bool Encode(const WideText& text, std::string& bytes, bool& usedDefault) const override
    {
        usedDefault = false;
        bytes.clear();
        if (text.empty())
            return true;
        const UINT acp = GetACP();
        BOOL used = FALSE;
        // WideCharToMultiByte fails outright when given a report pointer for UTF-8 or UTF-7, so
        // none is passed and usedDefault stays false there. GetACP is asked because the constant
        // CP_ACP does not tell which code page is in force.
        BOOL* report = acp == CP_UTF8 || acp == CP_UTF7 ? nullptr : &used;
        const int length = static_cast<int>(text.size());
        // The first call only measures. As the length is passed explicitly, n counts no
        // terminator.
        int n = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, report);
        if (n <= 0)
            return false;
        bytes.resize(static_cast<size_t>(n));
        n = WideCharToMultiByte(CP_ACP, 0, text.data(), length, &bytes[0], n, nullptr, report);
        if (n <= 0)
            return false;
        bytes.resize(static_cast<size_t>(n));
        usedDefault = used != FALSE;
        return true;
    }

    bool Decode(const std::string& bytes, WideText& text) const override
    {
        text.clear();
        if (bytes.empty())
            return true;
        const int length = static_cast<int>(bytes.size());
        int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
        if (n <= 0)
            return false;
        text.resize(static_cast<size_t>(n));
        n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, &text[0], n);
        if (n <= 0)
            return false;
        text.resize(static_cast<size_t>(n));
        return true;
    }
};

const CAnsiCodePage g_ansiCodePage;

WideText ShortFormOf(const WideText& path)
{
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        DWORD n = DelayGetShortPathNameW(path.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0)
            return WideText();
        if (n < buf.size())
            return WideText(buf.data(), n);
        // With the first buffer of 260, a short form of 299 characters makes the call return 300.
        // The buffer grows to 301, the next call returns 299, the length without terminator, and
        // the loop ends.
        buf.resize(n + 1);  // n is the size needed, terminator included
    }
}

class CSystemPathHost : public IFolderHost {
public:
    const ICodePage& CodePage() const override { return g_ansiCodePage; }
    WideText ShortForm(const WideText& path) override { return ShortFormOf(path); }
    bool EnterFolder(const WideText& folder) override
    {
        return DelaySetCurrentDirectoryW(folder.c_str()) != FALSE;
    }
    void ShowMessage(const WideText& caption, const WideText& text) override
    {
        if (m_beforeMessage)
            m_beforeMessage();
        ShowWideMessage(caption, text);
    }

    // May be empty, so ShowMessage tests it first. It runs before ShowWideMessage reads the run's
    // mode, so a mode it sets counts for that box.
    std::function<void()> m_beforeMessage;
};

}  // namespace

bool ReadsWideForms()
{
    static const bool nt = [] {
        OSVERSIONINFOA version = {};
        version.dwOSVersionInfoSize = sizeof(version);
        return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    }();
    return nt;
}

AnsiPathForm AnsiPathOf(const WideText& path, std::string& bytes)
{
    CSystemPathHost host;
    return ChooseAnsiPath(host, path, bytes);
}

// On failure bytes keep their earlier content, unlike with AnsiPathOf, which empties them.
bool SurvivesAnsiCodePage(const WideText& text, std::string& bytes)
{
    return SurvivesCodePage(g_ansiCodePage, text, bytes);
}

WideText WideFromAnsi(const std::string& text)
{
    WideText wide;
    g_ansiCodePage.Decode(text, wide);
    return wide;
}

void ShowWideMessage(const WideText& caption, const WideText& text)
{
    // The log and the modes see the text as the code page gives it.
    std::string narrowText, narrowCaption;
    bool used = false;
    g_ansiCodePage.Encode(text, narrowText, used);
    g_ansiCodePage.Encode(caption, narrowCaption, used);
    if (Effects().Mode() != RunMode::Normal) {
        Effects().Box(narrowText, narrowCaption.c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    Effects().Note({"message box \"", narrowCaption.c_str(), "\": ", narrowText.c_str()});
    if (DelayMessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR))
        return;
    // The error code has to be read straight after the failed call. ERROR_CALL_NOT_IMPLEMENTED is
    // what a system without the wide function reports; no other error leads to the ANSI box.
    if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED)
        return;
    // Without the wide box the folder's name reads as the code page gives it.
    MessageBoxA(nullptr, narrowText.c_str(), narrowCaption.c_str(), MB_OK | MB_ICONERROR);
}

bool SettleCurrentDirectory(const std::function<void()>& beforeMessage)
{
    if (!ReadsWideForms())
        return true;
    std::vector<wchar_t> buf(MAX_PATH + 1);
    DWORD n;
    // A result at or above the buffer size is the size needed, so the folder is read again. On
    // success n is the length without terminator, and the text is built from it below.
    while ((n = GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data())) >= buf.size())
        buf.resize(n + 1);
    if (n == 0)
        return true;  // nothing to settle; the ANSI reading goes on as before
    CSystemPathHost host;
    host.m_beforeMessage = beforeMessage;
    return SettleCurrentDirectory(host, WideText(buf.data(), n));
}
