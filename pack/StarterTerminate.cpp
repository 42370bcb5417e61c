// How the one-file starter ends on a failure it cannot handle: as setup.exe
// does (framework/Terminate.cpp): a last log line, exit code 1603, no box
// (abort() would show the runtime's), but without the setup's effect
// engine, which the starter does not carry.
//
// Nothing in the program catches exceptions, so anything thrown ends it
// through std::terminate. The library's default terminate handler prints the
// exception's demangled type first, and its throw helpers build exception
// objects with copy-on-write strings: together they drag the demangler, a
// second string implementation and std::random_device (about 130 KB) into an
// executable that has no console to print to. These replacements end the
// program the same way, at once.
#include <cstddef>
#include <cstdlib>

[[noreturn]] void StarterAbnormalEnd(const char* why) noexcept;

namespace __gnu_cxx {
void __verbose_terminate_handler()
{
    StarterAbnormalEnd("internal error");
}
}  // namespace __gnu_cxx

namespace std {
void __throw_bad_alloc()
{
    StarterAbnormalEnd("out of memory");
}
void __throw_bad_array_new_length()
{
    StarterAbnormalEnd("out of memory");
}
void __throw_bad_function_call()
{
    StarterAbnormalEnd("internal error");
}
void __throw_length_error(const char*)
{
    StarterAbnormalEnd("internal error");
}
void __throw_logic_error(const char*)
{
    StarterAbnormalEnd("internal error");
}
void __throw_out_of_range(const char*)
{
    StarterAbnormalEnd("internal error");
}
void __throw_out_of_range_fmt(const char*, ...)
{
    StarterAbnormalEnd("internal error");
}
void __throw_invalid_argument(const char*)
{
    StarterAbnormalEnd("internal error");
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
    StarterAbnormalEnd("out of memory");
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
