// Writes an FX sound file of the game's format for the example game directory:
// "SL", "10", the record count (16-bit, low byte first), then per record 30 bytes of data and a
// 20-byte entry name. The launcher only validates these files; the data here are a simple
// pattern, the names "fx1", "fx2", ...
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE RECORDS\n", argv[0]);
        return 2;
    }
    const long records = std::strtol(argv[2], nullptr, 10);
    if (records < 1 || records > 2184) {
        std::fprintf(stderr, "%s: the record count must lie in 1 to 2184\n", argv[0]);
        return 2;
    }
    std::string bytes = "SL10";
    bytes += static_cast<char>(records & 0xFF);
    bytes += static_cast<char>((records >> 8) & 0xFF);
    for (long k = 1; k <= records; ++k) {
        for (int i = 0; i < 30; ++i) bytes += static_cast<char>((k * 7 + i) & 0xFF);
        std::string name = "fx" + std::to_string(k);
        name.resize(20, ' ');
        bytes += name;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
