// Command-line splitting and the options applied to the settings.
#include "config/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    CCommandLine line(std::string(reinterpret_cast<const char*>(data), size));
    // Drops the first token, where a command line carries the program's name; without tokens the
    // range begins at the end and stays empty.
    std::vector<std::string> args(line.Tokens().begin() + (line.GetCount() > 0 ? 1 : 0),
                                  line.Tokens().end());
    CSetupSettings settings;
    settings.SetDefaults();
    ApplyOptions(args, settings, [](const std::string&) {});
    return 0;
}
