// Writes the viewer benchmark's files: viewergen long <file> gives 16,000
// lines of about 3,000 characters with tabs and CR LF ends (about 48 MB);
// viewergen many <file> gives 1.2 million short lines (about 60 MB).
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "long") != 0 && std::strcmp(argv[1], "many") != 0)) {
        std::fprintf(stderr, "usage: viewergen long|many <file>\n");
        return 1;
    }
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f) {
        std::perror(argv[2]);
        return 1;
    }
    std::mt19937 rng(1992);
    const bool many = std::strcmp(argv[1], "many") == 0;
    const long lines = many ? 1200000 : 16000;
    static const char words[][12] = {"pump", "valve",  "FIC-101", "setpoint", "0.25", "alarm",
                                     "LOOP", "module", "12345",   "ok",       "trip", "level"};
    std::string line;
    for (long i = 0; i < lines; ++i) {
        line.clear();
        const size_t target = many ? 36 + rng() % 20 : 2900 + rng() % 200;
        while (line.size() < target) {
            line += words[rng() % 12];
            line += rng() % 8 == 0 ? '\t' : ' ';
        }
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
