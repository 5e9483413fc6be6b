// Writes a large valid save/load/verify file: slvgen <file> [megabytes].
// Realistic records of every kind, with comments, continuation lines and
// quoted names, CR LF line ends; no faulty record, so a check reads it all.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Sixteen entries, matched by the literal in pick(16). The tables below are likewise tied to
// pick(4), pick(3) and pick(8), so a table and its literal change together.
const char* const kModels[] = {"ZQT01",  "ZQT02", "ZRV02A", "ZRV03", "ZRV04", "ZKW01",  "ZHY01", "ZHY03",
                               "ZKW01A", "ZJX01", "ZPW01",  "ZDX01", "ZHV02", "ZQT02A", "ZRX03", "ZYK01"};
const char* const kLoad[] = {"cfg", "b_prog", "c_prog", "all"};
const char* const kSave[] = {"cfg", "nbs", "both"};
// Names holding a space or a hyphen carry their own quotes, as they are written unaltered into the
// record.
const char* const kNames[] = {"FeedPump",   "\"Level control\"", "Valve",          "\"Dosing pump\"",
                              "Compressor", "TempLoop",          "\"Flow FIC-1\"", "Agitator"};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: slvgen <file> [megabytes]\n");
        return 1;
    }
    long megabytes = argc > 2 ? std::atol(argv[2]) : 100;
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    // A fixed seed, and plain modulo instead of a library distribution, make the same size give
    // the same file on each run.
    std::mt19937 rng(12345);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const long target = megabytes * 1000000L;
    long written = 0;
    char line[160];
    // CR LF is spelled out in the text and the file is open in binary mode, so the size added here
    // matches the bytes meant for the file.
    auto put = [&](const std::string& text) {
        std::fputs(text.c_str(), f);
        written += static_cast<long>(text.size());
    };
    put("* Generated save/load/verify file\r\nD,1800;\r\n");
    // The size is tested only between records: the last one is always whole and may carry the file
    // slightly past the target. A size of 0 leaves just the two opening lines.
    for (long n = 0; written < target; ++n) {
        // Loop and PCU run from 0 to 250, module from -1 to 31.
        int loop = pick(251), pcu = pick(251), module = pick(33) - 1;
        const char* model = kModels[pick(16)];
        const char* name = kNames[pick(8)];
        // The kind sets the mix out of 20: 1 comment, 1 continued L, 6 S, 7 L, 4 V and 1 D record.
        int kind = pick(20);
        if (kind == 0) {
            put("* PCU " + std::to_string(pcu) + "\r\n");
            continue;
        }
        if (kind == 1) {
            std::snprintf(line, sizeof line, "L,%d,%d,%d,\r\n    %s,%s,\r\n    %s;\r\n", loop, pcu, module,
                          kLoad[pick(4)], model, name);
        } else if (kind < 8) {
            std::snprintf(line, sizeof line, "S,%d,%d,%d,%s,%s,%s;\r\n", loop, pcu, module, kSave[pick(3)], model,
                          name);
        } else if (kind < 15) {
            std::snprintf(line, sizeof line, "L,%d,%d,%d,%s,%s,%s;\r\n", loop, pcu, module, kLoad[pick(4)], model,
                          name);
        } else if (kind < 19) {
            std::snprintf(line, sizeof line, "V,%d,%d,%d,,%s,%s;\r\n", loop, pcu, module, model, name);
        } else {
            std::snprintf(line, sizeof line, "D,%d;\r\n", pick(7201));
        }
        put(line);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
