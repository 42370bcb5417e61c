/*
 * Holds the checks on names and program bytes that need no file system. PackNameProblems judges
 * each name by itself and gathers a folded key for it, then sorts the keys to find names that
 * Windows would treat as one.
 */
#include "check/PackSources.h"

#include "config/AsciiCase.h"
#include "pack/ZipArchive.h"

#include <algorithm>
#include <utility>

std::vector<std::string> PackNameProblems(const std::vector<std::string>& names)
{
    std::vector<std::string> problems;
    std::vector<std::pair<std::string, std::string>> keys;
    for (const std::string& name : names) {
        const bool outside = std::any_of(name.begin(), name.end(), [](char c) {
            const unsigned char u = static_cast<unsigned char>(c);
            return u < 0x20 || u > 0x7e || c == '?';
        });
        const std::string problem =
            outside ? "a character outside printable ASCII" : EntryNameProblem(name);
        if (!problem.empty())
            problems.push_back(name + ": the name holds " + problem);
        std::string key = name;
        // Without the closing slash the folder "Doc/" and the file "doc" share the key "doc".
        if (!key.empty() && key.back() == '/')
            key.pop_back();
        for (char& c : key)
            c = LowerAscii(c);
        keys.emplace_back(key, name);
    }
    // A file and a folder of one name clash as two files do.
    std::sort(keys.begin(), keys.end());
    // Sorting has put equal keys side by side, so comparing neighbours is enough; three equal
    // names give two lines.
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].first == keys[i - 1].first)
            problems.push_back(keys[i - 1].second + " and " + keys[i].second +
                               ": names equal but for case");
    return problems;
}

std::string WindowsProgramProblem(const std::string& bytes)
{
    if (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z')
        return std::string();
    return bytes.empty() ? "an empty file, not a Windows program"
                         : "not a Windows program (it does not begin with \"MZ\")";
}
