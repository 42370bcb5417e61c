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

// The library's helpers that throw on a failed check (out of range, length,
// no memory) build their exception's message with the reference-counted
// string and its formatting, about 60 KB more. Nothing in the program catches
// them, so each would end in the handler above anyway: end at once instead.
namespace std {
void __throw_bad_alloc()
{
    std::abort();
}
void __throw_bad_array_new_length()
{
    std::abort();
}
void __throw_length_error(const char*)
{
    std::abort();
}
void __throw_logic_error(const char*)
{
    std::abort();
}
void __throw_out_of_range(const char*)
{
    std::abort();
}
void __throw_out_of_range_fmt(const char*, ...)
{
    std::abort();
}
void __throw_invalid_argument(const char*)
{
    std::abort();
}
void __throw_bad_function_call()
{
    std::abort();
}
}  // namespace std
