// How the shipped program ends on a failure it cannot handle.
//
// Nothing in the program catches exceptions, so anything thrown ends it
// through std::terminate. The library's default terminate handler prints the
// exception's demangled type first, and its throw helpers build exception
// objects with copy-on-write strings: together they drag the demangler, a
// second string implementation and std::random_device (about 130 KB) into an
// executable that has no console to print to. These replacements end the
// program the same way, at once.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler()
{
    std::abort();
}
}  // namespace __gnu_cxx

namespace std {
void __throw_bad_alloc()
{
    std::abort();
}
void __throw_bad_array_new_length()
{
    std::abort();
}
void __throw_bad_function_call()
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
}  // namespace std
