// setup-check: the medium checker's program, for the Linux build servers
// where media are made and as a Windows console program.
#include "check/CheckTool.h"
#include "check/PackedMedium.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return RunCheckTool(args, std::cout, std::cerr, OpenMediumOrPackage);
}
