// Windows version identifiers. The values are fixed: the sequence and the
// prerequisite stages compare ranges of them.
#pragma once

enum {
    WV_UNKNOWN = 0,
    WV_WIN32S = 1,
    WV_95 = 2,
    WV_95B = 3,
    WV_98 = 4,
    WV_98SE = 5,
    WV_ME = 6,
    WV_NT35 = 7,
    WV_NT40 = 8,
    WV_2000 = 9,
    WV_XP = 10,
    WV_2003 = 11,
    WV_VISTA = 12,
    // Told apart only when the medium asks for it (IdentifyNewerWindows);
    // every rule treats them as it treats Vista.
    WV_7 = 13,
    WV_8 = 14,
    WV_81 = 15,
    WV_10 = 16,
    WV_11 = 17,
    WV_2008 = 18,
    WV_2008R2 = 19,
    WV_2012 = 20,
    WV_2012R2 = 21,
    WV_2016 = 22,
    WV_2019 = 23,
    WV_2022 = 24,
    WV_2025 = 25,
    // An NT system beyond every identifier above, named by its figures.
    WV_NEWER = 26,
};

// Windows 95 and 98 family.
inline bool IsWin9x(int version) { return version >= WV_95 && version <= WV_98SE; }
// NT 4.0 and later.
inline bool IsNtFamily(int version) { return version >= WV_NT40 && version <= WV_NEWER; }
