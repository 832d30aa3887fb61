// A stand-in for a PC emulator, for the tests of the hand-off: it writes its command line, one
// argument a line, to the file VARNOK_EMULATOR_RECORD names, answers --version as DOSBox does,
// and ends with the status VARNOK_EMULATOR_STATUS gives (0 without it).
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("DOSBox version 0.74-3");
        return 0;
    }
    if (const char* record = std::getenv("VARNOK_EMULATOR_RECORD")) {
        if (std::FILE* out = std::fopen(record, "wb")) {
            for (int i = 0; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
            std::fclose(out);
        }
    }
    const char* status = std::getenv("VARNOK_EMULATOR_STATUS");
    return status != nullptr ? std::atoi(status) : 0;
}
