# The i686 test build (helpers, fakes and the end-to-end tests of the i686
# tier): the release toolchain with the posix thread model, which GoogleTest
# needs, as the x86_64 test build has it. The shipped setup.exe comes from
# the release build with the win32 model (mingw-i686.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
# Run by the 32-bit Wine under qemu-i386 (scripts/wine32-session).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine32-run)
