// An exception that escapes ends the program at once. The library's default
// handler prints the exception's demangled type first, which drags the whole
// demangler (about 80 KB) into an executable that has no console to print to.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler()
{
    std::abort();
}
}  // namespace __gnu_cxx
