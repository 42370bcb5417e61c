// How the shipped program ends on a failure it cannot handle.
//
// Nothing in the program catches exceptions, so anything thrown ends it
// through std::terminate. The library's default terminate handler prints the
// exception's demangled type first, and its throw helpers build exception
// objects with copy-on-write strings: together they drag the demangler, a
// second string implementation and std::random_device (about 130 KB) into an
// executable that has no console to print to. These replacements end the
// program at once through the effect engine: a last log line, the
// fatal-error code, and no box (abort() would show one).
#include "app/Effects.h"

#include <cstddef>
#include <cstdlib>

namespace {

[[noreturn]] void InternalError()
{
    Effects().AbnormalEnd("internal error");
}

}  // namespace

namespace __gnu_cxx {
void __verbose_terminate_handler()
{
    InternalError();
}
}  // namespace __gnu_cxx

namespace std {
void __throw_bad_alloc()
{
    Effects().AbnormalEnd("out of memory");
}
void __throw_bad_array_new_length()
{
    Effects().AbnormalEnd("out of memory");
}
void __throw_bad_function_call()
{
    InternalError();
}
void __throw_length_error(const char*)
{
    InternalError();
}
void __throw_logic_error(const char*)
{
    InternalError();
}
void __throw_out_of_range(const char*)
{
    InternalError();
}
void __throw_out_of_range_fmt(const char*, ...)
{
    InternalError();
}
void __throw_invalid_argument(const char*)
{
    InternalError();
}
}  // namespace std

// Allocation that fails ends the program the same way. The library's own
// operator new throws std::bad_alloc, and that one reference keeps the whole
// exception runtime and unwinder (about 30 KB) in the executable.
void* operator new(std::size_t size)
{
    if (size == 0)
        size = 1;
    if (void* p = std::malloc(size))
        return p;
    Effects().AbnormalEnd("out of memory");
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
