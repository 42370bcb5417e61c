// Force-included into the shipped executable's sources (see CMakeLists.txt).
//
// The library declares its std::string members as instantiated in its own
// binary, and that copy (33 KB) was built with exceptions: linking it brings
// the exception runtime and the unwinder along. Without the declarations
// the members our code uses are compiled here, without exceptions, and the
// linker keeps only those. The library's own switch for this is the value -1.
#pragma once
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE -1

// The texts of the library's range checks (the format of an out-of-range
// message, one copy per source file) are never shown: our handlers end the
// program without them (framework/Terminate.cpp, pack/StarterTerminate.cpp).
#undef __N
#define __N(msgid) ""
