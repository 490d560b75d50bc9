/*
 * Runs the program and turns an exception that escapes it into a line on stderr and the exit code
 * for a failed startup.
 */
#include "shell/application.h"

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    try {
        return folio::run(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Quillhaven: Folioverse stopped: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Quillhaven: Folioverse stopped after an unknown failure\n");
    }
    return folio::kExitStartupFailed;
}
