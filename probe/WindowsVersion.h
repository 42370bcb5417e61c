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
};

// Windows 95 and 98 family.
inline bool IsWin9x(int version) { return version >= WV_95 && version <= WV_98SE; }
// NT 4.0 and later.
inline bool IsNtFamily(int version) { return version >= WV_NT40 && version <= WV_VISTA; }
