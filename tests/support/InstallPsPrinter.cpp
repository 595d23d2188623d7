// install_ps_printer NAME UNIX-PATH: installs Wine's PostScript driver as the default printer NAME, printing each
// job to the file UNIX-PATH (for the script tests of printing). install_ps_printer --remove NAME takes it away.
#include <cstdio>

#include "support/PsPrinter.h"

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--remove")
    {
        testsupport::RemovePrinter(argv[2]);
        return 0;
    }
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: install_ps_printer NAME UNIX-PATH\n");
        return 2;
    }
    const std::string error = testsupport::InstallPsPrinter(argv[1], argv[2]);
    if (!error.empty())
    {
        std::fprintf(stderr, "install_ps_printer: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
