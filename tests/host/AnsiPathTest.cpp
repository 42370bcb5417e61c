/*
 * Checks how a wide folder path is turned into bytes of an ANSI code page, and what happens when
 * that cannot be done without loss. Two iconv-backed code pages and a look-alike variant stand in
 * for the system's converter, and a fake host scripts the answers about short names and folder
 * changes while recording what it was asked. The tests build on each other: first the round trip
 * of one text, then the choice between long and short form, then settling the current directory,
 * and last the wording of the messages.
 */
#include "config/AnsiPath.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <map>
#include <vector>

namespace {

// glibc's converter stands in for the system's: it refuses what the code page
// lacks (no best fit without //TRANSLIT), and like the system's it maps some
// characters one way only (U+00A5 to 0x5C in code page 932).
class CIconvCodePage : public ICodePage {
public:
    // Keeps the pointer, not a copy, so the name must outlive the object; the string literals used
    // below do.
    explicit CIconvCodePage(const char* name) : m_name(name) {}

    bool Encode(const WideText& text, std::string& bytes, bool& usedDefault) const override
    {
        // iconv fails on a character it cannot convert instead of putting a default in its place,
        // so loss shows in the return value and this flag stays false.
        usedDefault = false;
        // iconv works on raw bytes, so the wide text is handed over as its memory, with the length
        // in bytes rather than characters.
        return Convert(m_name, "WCHAR_T", std::string(reinterpret_cast<const char*>(text.data()),
                                                      text.size() * sizeof(wchar_t)),
                       bytes);
    }

    bool Decode(const std::string& bytes, WideText& text) const override
    {
        std::string raw;
        if (!Convert("WCHAR_T", m_name, bytes, raw))
            return false;
        text.assign(reinterpret_cast<const wchar_t*>(raw.data()), raw.size() / sizeof(wchar_t));
        return true;
    }

private:
    static bool Convert(const char* to, const char* from, const std::string& in, std::string& out)
    {
        iconv_t cd = iconv_open(to, from);
        if (cd == reinterpret_cast<iconv_t>(-1))
            return false;
        // Four output bytes for one input byte covers decoding, where a single byte can become one
        // 4-byte wchar_t. The extra 16 keep the buffer non-empty for empty input.
        std::vector<char> buf(in.size() * 4 + 16);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        // Only -1 is failure. iconv otherwise returns the number of one-way conversions, and these
        // must pass here so that the round trip is what exposes them.
        const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
        iconv_close(cd);
        // Runs after a failure too, so the caller's string then holds whatever was converted
        // before the offending character.
        out.assign(buf.data(), buf.size() - dstLeft);
        return ok;
    }

    const char* m_name;
};

const CIconvCodePage kWestern("CP1252");
const CIconvCodePage kJapanese("CP932");

// The system's converter as it treats U+0142 in code page 1252: a look-alike,
// and no default character reported.
class CBestFitCodePage : public ICodePage {
public:
    bool Encode(const WideText& text, std::string& bytes, bool& usedDefault) const override
    {
        WideText fitted = text;
        for (wchar_t& c : fitted)
            if (c == L'\u0142')
                c = L'l';
        return kWestern.Encode(fitted, bytes, usedDefault);
    }
    bool Decode(const std::string& bytes, WideText& text) const override
    {
        return kWestern.Decode(bytes, text);
    }
};

const CBestFitCodePage kBestFit;

TEST(AnsiPath, SurvivesCodePage)
{
    // For texts that do not survive, bytes is empty and not compared with the output.
    const struct {
        const ICodePage& codePage;
        const wchar_t* text;
        bool survives;
        const char* bytes;
    } cases[] = {
        {kWestern, L"C:\\Program Files\\Product", true, "C:\\Program Files\\Product"},
        {kWestern, L"C:\\Users\\Jos\u00e9\\Medium", true, "C:\\Users\\Jos\xe9\\Medium"},
        {kWestern, L"C:\\Preise in \u20ac", true, "C:\\Preise in \x80"},
        {kWestern, L"", true, ""},
        {kWestern, L"C:\\Users\\Micha\u0142", false, ""},
        {kWestern, L"D:\\\u4e2d\u6587", false, ""},
        {kJapanese, L"D:\\\u4e2d\u6587", true, "D:\\\x92\x86\x95\xb6"},
        // The second byte of U+8868 is 0x5C, the backslash.
        {kJapanese, L"C:\\\u30c7\u30fc\u30bf\\\u8868", true,
         "C:\\\x83\x66\x81\x5b\x83\x5e\\\x95\x5c"},
        {kJapanese, L"C:\\\uff76\uff85", true, "C:\\\xb6\xc5"},
        {kJapanese, L"C:\\Users\\Jos\u00e9", false, ""},
        {kJapanese, L"C:\\Users\\Micha\u0142", false, ""},
        // U+00A5 goes to 0x5C, which reads back as a backslash: another folder.
        {kJapanese, L"C:\\\u00a5data", false, ""},
        {kBestFit, L"C:\\Users\\Micha\u0142", false, ""},
        {kBestFit, L"C:\\Users\\Michal", true, "C:\\Users\\Michal"},
    };
    for (const auto& c : cases) {
        // The marker proves that a refused text leaves the caller's string alone, even though the
        // converter may have produced part of it.
        std::string bytes = "untouched";
        EXPECT_EQ(c.survives, SurvivesCodePage(c.codePage, c.text, bytes)) << c.bytes;
        if (c.survives)
            EXPECT_EQ(c.bytes, bytes);
        else
            EXPECT_EQ("untouched", bytes);
    }
}

// A scripted host: tests set shortForms and enterWorks beforehand and read the recorded calls
// afterwards. It holds the code page by reference, so that object must outlive it.
class CFakeHost : public IFolderHost {
public:
    explicit CFakeHost(const ICodePage& codePage) : m_codePage(codePage) {}

    const ICodePage& CodePage() const override { return m_codePage; }
    WideText ShortForm(const WideText& path) override
    {
        asked.push_back(path);
        auto it = shortForms.find(path);
        // An empty text stands for a path that has no short form.
        return it == shortForms.end() ? WideText() : it->second;
    }
    bool EnterFolder(const WideText& folder) override
    {
        // Recorded before the result is known, so a failed attempt to enter shows up as well.
        entered.push_back(folder);
        return enterWorks;
    }
    void ShowMessage(const WideText& caption, const WideText& text) override
    {
        messages.push_back(caption + L"|" + text);
    }

    std::map<WideText, WideText> shortForms;
    bool enterWorks = true;
    std::vector<WideText> asked, entered, messages;

private:
    const ICodePage& m_codePage;
};

// Fits neither code page: U+0142 is missing from both, and the two Chinese characters are missing
// from 1252. The short form is plain ASCII and fits both.
const wchar_t kMichal[] = L"C:\\Users\\Micha\u0142 \u4e2d\u6587";
const wchar_t kMichalShort[] = L"C:\\Users\\MICHA~1";

TEST(AnsiPath, ChoosesTheLongFormTheShortFormOrNone)
{
    const struct {
        const ICodePage& codePage;
        const wchar_t* path;
        const wchar_t* shortForm;  // what the system gives; null for none
        AnsiPathForm form;
        const char* bytes;
        bool asksForShortForm;
    } cases[] = {
        {kWestern, L"C:\\Jos\u00e9 Medium", L"C:\\JOSMED~1", AnsiPathForm::Long,
         "C:\\Jos\xe9 Medium", false},
        {kWestern, kMichal, kMichalShort, AnsiPathForm::Short, "C:\\Users\\MICHA~1", true},
        {kWestern, kMichal, nullptr, AnsiPathForm::None, "", true},
        // With 8.3 names switched off the system hands back the long name.
        {kWestern, kMichal, kMichal, AnsiPathForm::None, "", true},
        {kJapanese, kMichal, kMichalShort, AnsiPathForm::Short, "C:\\Users\\MICHA~1", true},
        {kJapanese, L"D:\\\u4e2d\u6587", L"D:\\4E2D~1", AnsiPathForm::Long, "D:\\\x92\x86\x95\xb6",
         false},
        {kWestern, L"", nullptr, AnsiPathForm::Long, "", false},
    };
    for (const auto& c : cases) {
        CFakeHost host(c.codePage);
        if (c.shortForm)
            host.shortForms[c.path] = c.shortForm;
        // Unlike the round trip above, both outputs must be overwritten here: with no usable form
        // they end up empty, not "untouched".
        std::string bytes = "untouched";
        WideText chosen = L"untouched";
        EXPECT_EQ(c.form, ChooseAnsiPath(host, c.path, bytes, &chosen)) << c.bytes;
        EXPECT_EQ(c.bytes, bytes);
        EXPECT_EQ(c.form == AnsiPathForm::None  ? WideText()
                  : c.form == AnsiPathForm::Long ? WideText(c.path)
                                                 : WideText(c.shortForm),
                  chosen);
        // The short form may be requested only when the long one does not fit; the first case
        // offers one that must stay unused.
        EXPECT_EQ(c.asksForShortForm, !host.asked.empty()) << c.bytes;
    }
}

TEST(AnsiPath, SettlingTheCurrentDirectory)
{
    // Built from the same constant and function that supply the real message, so this test checks
    // that the refusal is shown, not how it is worded.
    const WideText refusal = WideText(kCannotRunFromFolderCaption) + L"|" +
                                 CannotRunFromFolderText(kMichal);
    // In order: the short form is entered; there is none; the one given does not fit either; it
    // fits but cannot be entered. The last three must each show one refusal.
    const struct {
        const wchar_t* shortForm;
        bool enterWorks;
        bool settled;
        std::vector<WideText> entered;
        std::vector<WideText> messages;
    } cases[] = {
        {kMichalShort, true, true, {kMichalShort}, {}},
        {nullptr, true, false, {}, {refusal}},
        {kMichal, true, false, {}, {refusal}},
        {kMichalShort, false, false, {kMichalShort}, {refusal}},
    };
    for (const auto& c : cases) {
        CFakeHost host(kWestern);
        if (c.shortForm)
            host.shortForms[kMichal] = c.shortForm;
        host.enterWorks = c.enterWorks;
        EXPECT_EQ(c.settled, SettleCurrentDirectory(host, kMichal));
        EXPECT_EQ(c.entered, host.entered);
        EXPECT_EQ(c.messages, host.messages);
    }

    // A folder that fits is left as it is, and nothing is asked of the system.
    CFakeHost host(kWestern);
    EXPECT_TRUE(SettleCurrentDirectory(host, L"C:\\Users\\Jos\u00e9\\Jos\u00e9 Medium"));
    EXPECT_TRUE(host.asked.empty());
    EXPECT_TRUE(host.entered.empty());
    EXPECT_TRUE(host.messages.empty());
}

TEST(AnsiPath, MessagesNameTheFolderAndWhatToDo)
{
    const WideText run = CannotRunFromFolderText(kMichal);
    // The full wide path must appear as a paragraph of its own, including the characters the code
    // page lacks.
    EXPECT_NE(WideText::npos, run.find(WideText(L"\n\n") + kMichal + L"\n\n"));
    EXPECT_NE(WideText::npos, run.find(L"Copy the installation files"));
    const WideText use = CannotUseFolderText(kMichal);
    EXPECT_NE(WideText::npos, use.find(WideText(L"\n\n") + kMichal + L"\n\n"));
    EXPECT_NE(WideText::npos, use.find(L"Rename the folder"));
}

}  // namespace
