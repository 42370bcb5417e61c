// setup-pack: packs a medium folder into one setup program, on the Linux
// build servers where media are made and as a Windows console program.
#include "check/PackTool.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return RunPackTool(args, std::cout, std::cerr);
}
