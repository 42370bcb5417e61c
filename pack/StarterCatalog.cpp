// The starter's texts from the catalog, for setup-pack (the starter itself
// carries only the English and what setup-pack wrote).
#include "config/Messages.h"
#include "pack/StarterTexts.h"

#include <algorithm>

namespace {

// The Windows language a tag stands for: the language alone for a tag
// without a region; 0 for one the system does not number.
unsigned LangIdOfTag(const std::string& tag)
{
    for (unsigned id = 1; id <= 0xffff; ++id)
        if (LanguageTagOfLangId(id) == tag)
            return id;
    return 0;
}

std::wstring Wide(const std::string& utf8)
{
    WideText wide;
    if (!WideFromUtf8(utf8, wide))
        return std::wstring();
    return std::wstring(wide.begin(), wide.end());
}

}  // namespace

std::vector<StarterLanguage> StarterLanguagesOf(const CMediumMessages& messages,
                                                const std::string& languageSetting)
{
    std::vector<StarterLanguage> languages;
    if (languageSetting.find_first_not_of(" \t") == std::string::npos && !messages.Any())
        return languages;
    std::vector<std::string> tags = messages.Languages();
    tags.push_back("en");
    tags.push_back("de");
    // A language alone before its regions: "de" answers a "de-AT" the medium
    // does not give before "de-CH" does.
    std::sort(tags.begin(), tags.end(), [](const std::string& a, const std::string& b) {
        const std::string pa = PrimaryLanguage(a), pb = PrimaryLanguage(b);
        return pa != pb ? pa < pb : a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    tags.insert(tags.begin(), std::string());
    for (const std::string& tag : tags) {
        StarterLanguage l;
        l.tag = Wide(tag);
        l.langId = tag.empty() ? 0 : LangIdOfTag(tag);
        for (size_t i = 0; i < static_cast<size_t>(StarterText::Count); ++i)
            l.texts.push_back(Wide(messages.Text(
                static_cast<MessageId>(static_cast<size_t>(MessageId::StarterTitle) + i), tag)));
        languages.push_back(l);
    }
    return languages;
}
