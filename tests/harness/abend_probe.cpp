// Ends the way the setup does on a failure that nothing handles, with the
// log "probe.log" open. Usage: probe memory | range
//   memory  an allocation that cannot be met
//   range   a range error of the library
#include "app/Effects.h"

#include <cstring>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    Effects().Begin("probe.log", RunMode::Normal);
    Effects().Note({"probe started"});
    if (__argc > 1 && std::strcmp(__argv[1], "memory") == 0) {
        volatile size_t huge = static_cast<size_t>(-1) / 2;
        void* p = ::operator new(huge);
        Effects().Note({p ? "allocated" : "not allocated"});
        ::operator delete(p);
    } else if (__argc > 1 && std::strcmp(__argv[1], "range") == 0) {
        const std::string empty;
        volatile size_t at = 5;
        Effects().Note({std::string(1, empty.at(at)).c_str()});
    }
    return static_cast<int>(Effects().Finish());
}
