#include "pack/StarterTexts.h"

#include "config/AsciiCase.h"

namespace {

// One after the other, each ended by a zero: no table of pointers for the
// loader to relocate.
const char kEnglish[] =
    "Setup\0"
    "The setup file is damaged or incomplete. Download it again.\0"
    "The setup files cannot be written: {file} exists already.\0"
    "The folder {folder} cannot be made.\0"
    "The setup files cannot be written to {folder}.\0"
    "The setup finds no temporary folder.\0"
    "There is not enough free space for the setup files in {folder}. Free {megabytes} MB and "
    "start the setup again.\0"
    "The setup cannot make its folder in {folder}.\0"
    "The setup program could not be started.\0"
    "The option -extract needs the folder to write the setup files into.\0"
    "Preparing the setup files... {percent} %\0"
    "The setup files cannot be written to {folder}: {file} is a link to another place.";

}  // namespace

const char* StarterEnglish(StarterText id)
{
    const char* text = kEnglish;
    for (size_t i = static_cast<size_t>(id); i > 0; --i)
        while (*text++) {
        }
    return text;
}

namespace {

void AddWord(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

void AddText(std::string& out, const std::wstring& text)
{
    for (wchar_t c : text)
        AddWord(out, static_cast<unsigned>(c));
    AddWord(out, 0);
}

unsigned WordAt(const unsigned char* data, size_t at)
{
    return data[at] | data[at + 1] << 8;
}

// Past the zero-ended text at at; 0 when it runs past the end.
size_t SkipText(const unsigned char* data, size_t size, size_t at)
{
    for (; at + 2 <= size; at += 2)
        if (!WordAt(data, at))
            return at + 2;
    return 0;
}

// The text at at (zero-ended, within the bytes) is the ASCII tag of length
// n, letter case aside; with primary, only the text up to its "-".
bool SameTag(const unsigned char* data, size_t at, const char* tag, size_t n, bool primary = false)
{
    for (size_t i = 0;; at += 2, ++i) {
        unsigned c = WordAt(data, at);
        if (primary && c == '-')
            c = 0;
        if (!c || i == n)
            return !c && i == n;
        if (c > 0x7f || LowerAscii(static_cast<char>(c)) != LowerAscii(tag[i]))
            return false;
    }
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A language subtag of 2 or 3 letters, then "-" and a region of 2 letters
// or 3 digits, or none: what the setup takes for a tag. primary receives
// the length of the language subtag.
bool WellFormedTag(const char* tag, size_t n, size_t& primary)
{
    primary = 0;
    while (primary < n && IsLetter(tag[primary]))
        ++primary;
    if (primary < 2 || primary > 3)
        return false;
    if (primary == n)
        return true;
    const size_t region = n - primary - 1;
    bool letters = true, digits = true;
    for (size_t i = primary + 1; i < n; ++i) {
        letters = letters && IsLetter(tag[i]);
        digits = digits && tag[i] >= '0' && tag[i] <= '9';
    }
    return tag[primary] == '-' && ((region == 2 && letters) || (region == 3 && digits));
}

}  // namespace

std::string StarterTextsBytes(const std::vector<StarterLanguage>& languages)
{
    std::string out;
    AddWord(out, static_cast<unsigned>(languages.size()));
    for (const StarterLanguage& l : languages) {
        AddWord(out, l.langId);
        AddText(out, l.tag);
        for (size_t i = 0; i < static_cast<size_t>(StarterText::Count); ++i)
            AddText(out, i < l.texts.size() ? l.texts[i] : std::wstring());
    }
    return out;
}

bool ChooseStarterTexts(const unsigned char* data, size_t size, const std::string& setting,
                        unsigned uiLangId, size_t texts[])
{
    // The setting without its blanks.
    size_t from = 0, n = setting.size();
    while (from < n && (setting[from] == ' ' || setting[from] == '\t'))
        ++from;
    while (n > from && (setting[n - 1] == ' ' || setting[n - 1] == '\t'))
        --n;
    const char* wanted = setting.c_str() + from;
    n -= from;
    size_t primary = 0;
    const bool tag = WellFormedTag(wanted, n, primary);

    // The best a language answers: no setting, the first (the setup's own
    // English); the tag, its primary language, any language of that primary
    // language; then the user's language exactly, its primary language alone,
    // any of that primary language; then English; else the first. The first
    // of the best is chosen, once every language has been read whole.
    const size_t count = size >= 2 ? WordAt(data, 0) : 0;
    size_t at = 2, chosen = 0;
    unsigned best = 8;
    for (size_t l = 0; l < count; ++l) {
        if (at + 2 > size)
            return false;
        const unsigned id = WordAt(data, at);
        const size_t tagAt = at + 2;
        at = SkipText(data, size, tagAt);
        for (size_t t = 0; at && t < static_cast<size_t>(StarterText::Count); ++t)
            at = SkipText(data, size, at);
        if (!at)
            return false;
        const unsigned rank = l == 0 ? (n ? 7 : 0)
                              : tag && SameTag(data, tagAt, wanted, n)               ? 0
                              : tag && SameTag(data, tagAt, wanted, primary)         ? 1
                              : tag && SameTag(data, tagAt, wanted, primary, true)   ? 2
                              : id && id == uiLangId                                 ? 3
                              : id && id == (uiLangId & 0x3ff)                       ? 4
                              : id && (id & 0x3ff) == (uiLangId & 0x3ff)             ? 5
                              : SameTag(data, tagAt, "en", 2)                        ? 6
                                                                                     : 7;
        if (rank < best) {
            best = rank;
            chosen = tagAt;
        }
    }
    if (!chosen)
        return false;
    at = SkipText(data, size, chosen);
    for (size_t t = 0; t < static_cast<size_t>(StarterText::Count); ++t) {
        texts[t] = at;
        at = SkipText(data, size, at);
    }
    return true;
}

std::wstring StarterTextAt(const unsigned char* data, size_t at)
{
    std::wstring text;
    for (unsigned c; (c = WordAt(data, at)) != 0; at += 2)
        text += static_cast<wchar_t>(c);
    return text;
}

std::wstring FillStarterText(const std::wstring& text, const wchar_t* name, const std::wstring& value,
                             const wchar_t* name2, const std::wstring& value2)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'{') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == L'{') {
            out += L'{';
            ++i;
            continue;
        }
        const size_t end = text.find(L'}', i);
        const std::wstring key = end == std::wstring::npos ? std::wstring() : text.substr(i + 1, end - i - 1);
        if (name && key == name) {
            out += value;
            i = end;
        } else if (name2 && key == name2) {
            out += value2;
            i = end;
        } else {
            out += text[i];
        }
    }
    return out;
}
