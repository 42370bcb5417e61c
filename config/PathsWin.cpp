/*
 * Creates a folder path level by level from the top, so that each parent is there before its
 * child. The first three characters are split off as the drive part and are not created
 * themselves.
 */
#include "config/Paths.h"

#include "config/AnsiText.h"

#include <windows.h>

#include <cctype>

bool CreateDirectoryPath(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string drive = path.substr(0, 3);
    for (char& c : drive)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    std::string rest = path.substr(3);
    const unsigned codePage = GetACP();
    if (EndsWithCharacter(rest, '.', codePage))
        rest.pop_back();
    // The loop makes a folder at each backslash, so the last one needs its own: C:\a\b gives C:\a,
    // then C:\a\b.
    if (!EndsWithCharacter(rest, '\\', codePage))
        rest += '\\';

    // Every folder by its absolute path: the process's current drive and
    // directory are never touched.
    for (std::string::size_type slash = FindCharacterOf(rest, "\\", codePage,
                                                         NextCharacter(rest, 0, codePage));
         slash != std::string::npos; slash = FindCharacterOf(rest, "\\", codePage, slash + 1)) {
        std::string folder = drive + rest.substr(0, slash);
        if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() == ERROR_PATH_NOT_FOUND)
            return false;
    }
    return true;
}
