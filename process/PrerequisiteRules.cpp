/*
 * Judges version texts, picks installer names and fills in the questions, working from its
 * arguments and keeping no state. The C runtime's version is compared number by number, the
 * DirectX version as text of fixed width. The remaining functions map a Windows version, a
 * language or a window text to the name or verdict that the prerequisite stages act on.
 */
#include "process/PrerequisiteRules.h"

#include "config/Messages.h"
#include "probe/WindowsVersion.h"

#include <cctype>
#include <cstdlib>

namespace {

// The leading integer of a text, as atoi reads it.
int LeadingInt(const std::string& text)
{
    return std::atoi(text.c_str());
}

// The text after its first dot; the whole text when it has none.
std::string AfterFirstDot(const std::string& text)
{
    std::string::size_type dot = text.find('.');
    return dot == std::string::npos ? text : text.substr(dot + 1);
}

// An ended text counts as 0, so a text sorts before any longer one that begins with it. The result
// is zero only when both end together or meet a null byte at the same place.
int CompareNoCase(const std::string& a, const std::string& b)
{
    for (size_t i = 0;; ++i) {
        int ca = i < a.size() ? std::tolower(static_cast<unsigned char>(a[i])) : 0;
        int cb = i < b.size() ? std::tolower(static_cast<unsigned char>(b[i])) : 0;
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

}  // namespace

// "6.0.8797.0" gives major 6, rest "0.8797.0", minor 0 and build 8797, which is just enough.
// "6.1.0" passes by its minor number whatever the build, and "7.0.1" by its major. An empty text
// reads as major 0 and fails.
bool IsCRuntimeVersionRecent(const std::string& fileVersion)
{
    const int major = LeadingInt(fileVersion);
    const std::string rest = AfterFirstDot(fileVersion);
    const int minor = LeadingInt(rest);
    const int build = LeadingInt(AfterFirstDot(rest));
    if (major != 6)
        return major > 6;
    return minor != 0 || build >= 8797;
}

std::string DirectXVersionPrefix(const std::string& registryVersion)
{
    // Seven characters are the length of "4.06.00". Cutting "4.06.00.1234" there makes it equal to
    // the limit instead of longer.
    return (registryVersion.empty() ? std::string("0.00.00") : registryVersion).substr(0, 7);
}

bool IsDirectXVersionPresent(const std::string& registryVersion)
{
    // Comparing as text works because the fields are padded with zeros: "4.10.00" beats "4.06.00"
    // at the third character.
    return CompareNoCase(DirectXVersionPrefix(registryVersion), "4.06.00") >= 0;
}

std::string WindowsInstallerRedistributable(int windowsVersion)
{
    return windowsVersion == WV_NT40 || windowsVersion == WV_2000 ? "InstMsi_WinNT.exe"
                                                                  : "InstMsi_Win9x.exe";
}

std::string CRuntimeSuffix(unsigned languageId)
{
    switch (languageId) {
    // These share the low byte 0x07, the German primary language, and differ in the sublanguage
    // above it. Each one is listed, so a further sublanguage would get the English installer.
    case 0x0407: case 0x0807: case 0x0C07: case 0x1007: case 0x1407:
        return "_deu.exe";
    default:
        return "_enu.exe";
    }
}

std::string DirectXQuestion(const std::string& name, const std::string& osName)
{
    return FillPlaceholders(MessageOf(MessageId::DirectXQuestion).english,
                            {{"product", name}, {"windows", osName}});
}

std::string CRuntimeRestartQuestion(const std::string& name)
{
    return FillPlaceholders(MessageOf(MessageId::CRuntimeQuestion).english, {{"product", name}});
}

std::string InternetExplorerRequiredMessage(const std::string& name, const std::string& osName)
{
    return FillPlaceholders(MessageOf(MessageId::IeRequired).english,
                            {{"product", name}, {"windows", osName}});
}

WinsockChildSigns JudgeWinsockChildText(const std::string& text)
{
    WinsockChildSigns signs = {};
    signs.ok = CompareNoCase(text, "OK") == 0;
    // 20 is the length of the compared text; whatever follows it in the window is ignored. Change
    // the two together.
    signs.success = text.size() >= 20 && CompareNoCase(text.substr(0, 20), "Winsock2 was success") == 0;
    signs.clear = !text.empty() && text[0] == '.';
    return signs;
}

std::string WebStartParameters(bool quiet)
{
    // The leading blank matters: ProcessCommandLine appends parameters directly to the program
    // name.
    return quiet ? " /S /Q" : "";
}
