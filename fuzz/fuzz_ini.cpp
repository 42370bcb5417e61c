// INI reading from arbitrary bytes, duplicates included, then writing the
// model and reading it back: the second model must write the same text,
// unless a written line is one the format cannot carry (longer than the
// reader takes, an entry "[k=v]" that reads as a header, or a key that begins
// with a comment sign, from a line with blanks before it). What the log says
// of unknown sections and keys is formed for every file.
#include "config/IniAdvice.h"
#include "config/IniModel.h"
#include "config/Messages.h"

#include <algorithm>
#include <cstdlib>

namespace {
class Host : public IIniHost {
    std::string ExpandProcessEnvironment(const std::string& t) override { return t; }
    // Names that begin with R refer to themselves: the bound on expansion is hit.
    std::string GetEnvironmentValue(const std::string& n) override
    {
        return !n.empty() && n[0] == 'R' ? "%" + n + "%x" : n.substr(0, 3);
    }
    bool IsExistingPath(const std::string& p) override { return p.size() % 2 == 0; }
    std::string GetShortPath(const std::string& p) override { return p.substr(0, 8); }
    void WarnDuplicate(const std::string&) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    Host host;
    CIniModel ini("f.ini", host);
    ini.ReadText(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> list;
    bool faithful = true;
    for (const std::string& name : ini.SectionNames()) {
        ini.GetSection(name, list);
        (void)ini.GetInt(name, "");
        for (const auto& e : ini.RawEntries(ini.FindSection(name))) {
            faithful = faithful && name.size() + 2 <= CIniModel::kMaxLine &&
                       e.first.size() + e.second.size() + 1 <= CIniModel::kMaxLine &&
                       !(!e.first.empty() && e.first[0] == '[' && !e.second.empty() &&
                         e.second.back() == ']') &&
                       !(!e.first.empty() && (e.first[0] == '#' || e.first[0] == '\''));
        }
    }
    (void)UnreadEntryTexts(ini);

    // The message sections and the texts they give, filled and converted.
    CMediumMessages messages;
    messages.Read(ini, nullptr);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string language = messages.Choose(input.substr(0, std::min<size_t>(8, size)),
                                                 size > 8 ? input.substr(8, 6) : "", nullptr);
    for (size_t i = 0; i < static_cast<size_t>(MessageId::Count); ++i) {
        const std::string shown = FillPlaceholders(messages.Text(static_cast<MessageId>(i), language),
                                                   {{"product", input}, {"folder", "{product}"}});
        (void)PlaceholdersIn(shown);
        WideText wide;
        if (WideFromUtf8(shown, wide) && Utf8FromWide(wide) != shown)
            abort();
    }
    std::string bytes = input;
    TakeUtf8Ini(bytes, [](const std::string& line) { return line; });
    const std::string text = ini.WriteText();
    CIniModel again("f.ini", host);
    again.ReadText(text);
    if (faithful && again.WriteText() != text)
        abort();
    return 0;
}
