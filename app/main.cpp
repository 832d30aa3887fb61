// The launcher's entry: everything happens in the flow; main only passes on its exit code.
// `--version` or `--help` alone is answered here, before the terminal or any file is touched.
#include <cstdio>
#include <cstring>

#include "app/version.h"
#include "launcher/run.h"
#include "launcher/usage.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("varnok %s\n", app::version);
        return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return launcher::printHelp();
    return launcher::runMain(argc, argv);
}
