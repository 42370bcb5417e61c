#include "config/Paths.h"

#include "config/AnsiText.h"

namespace {

// Every from (single-byte characters) that begins at a character.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to,
                unsigned codePage)
{
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        if (s.compare(pos, from.size(), from) == 0) {
            out += to;
            pos += from.size();
        } else {
            const size_t next = NextCharacter(s, pos, codePage);
            out.append(s, pos, next - pos);
            pos = next;
        }
    }
    s.swap(out);
}

bool IsUnc(const std::string& s)
{
    return s.size() > 2 && s[0] == '\\' && s[1] == '\\' && s[2] != '\\';
}

// "\\server\share" of a network path.
std::string UncRoot(const std::string& base, unsigned codePage)
{
    size_t server = FindCharacterOf(base, "\\", codePage, 2);
    if (server == std::string::npos)
        return base;
    size_t share = FindCharacterOf(base, "\\", codePage, server + 1);
    return share == std::string::npos ? base : base.substr(0, share);
}

}  // namespace

std::string ResolvePath(std::string base, std::string path, unsigned codePage)
{
    // "/", "." and ":" are never the second byte of a character; "\" can be.
    std::string::size_type slash = path.find('/');
    if (slash != std::string::npos && slash != 0)
        ReplaceAll(path, "/", "\\", codePage);
    if (base.empty() || path.empty())
        return path;
    if (!EndsWithCharacter(base, '\\', codePage))
        base += '\\';
    if (path.size() >= 2 && path[1] == ':')
        return path;
    // A network path is as absolute as one with a drive letter.
    if (IsUnc(path))
        return path;

    const bool uncBase = IsUnc(base);
    if (path[0] == '\\') {
        path = (uncBase ? UncRoot(base, codePage) : base.substr(0, 2)) + path;
    } else if (path.compare(0, 3, "..\\") == 0) {
        std::string dir = base.substr(0, base.size() - 1);
        while (path.compare(0, 3, "..\\") == 0) {
            path.erase(0, 3);
            std::string::size_type cut = FindLastCharacterOf(dir, "\\", codePage);
            dir = cut == std::string::npos ? std::string() : dir.substr(0, cut);
        }
        path = dir + "\\" + path;
    } else {
        path = base + path;
    }

    // The two backslashes that open a network path are no doubled separator.
    std::string lead;
    if (uncBase && IsUnc(path)) {
        lead = "\\";
        path.erase(0, 1);
    }
    ReplaceAll(path, "\\.\\", "\\", codePage);
    ReplaceAll(path, "\\\\", "\\", codePage);
    return lead + path;
}
