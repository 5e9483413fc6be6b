// DOS text-mode streams against a model of the text: CR LF reads as LF, a
// lone CR stays, Ctrl-Z ends the text; positions are places in the text, so
// a seek to a told position reads on from there; writing stores LF as CR LF.
#include <cstdio>
#include <string>
#include <vector>

#include "dos/files.h"
#include "fuzz/support.h"

namespace {

std::string model_text(std::string_view raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\x1a') break;
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        out += c;
    }
    return out;
}

std::string read_rest(std::FILE* f) {
    std::string out;
    int c;
    while ((c = std::fgetc(f)) != EOF) out += static_cast<char>(c);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    std::string_view raw = qfuzz::as_text(data, size);
    qfuzz::write_file("TEXT.DAT", raw);
    const std::string text = model_text(raw);

    std::FILE* f = dos::fopen("TEXT.DAT", "rt");
    if (!f) qfuzz::property_failed("cannot open the text");
    // Read in steps whose lengths come from the input, telling the place
    // before each, then come back to every told place.
    std::vector<std::pair<long, size_t>> places;
    std::string got;
    size_t step = 1;
    for (;;) {
        long at = std::ftell(f);
        places.emplace_back(at, got.size());
        char buf[64];
        size_t n = std::fread(buf, 1, step, f);
        got.append(buf, n);
        if (n < step) break;
        step = 1 + (got.size() * 7 + static_cast<size_t>(static_cast<unsigned char>(got.back()))) % 63;
    }
    if (got != text) qfuzz::property_failed("text read differs from the model");
    for (const auto& [at, offset] : places) {
        if (std::fseek(f, at, SEEK_SET) != 0) qfuzz::property_failed("seek to a told place failed");
        if (read_rest(f) != text.substr(offset)) qfuzz::property_failed("reading from a told place differs");
    }
    // Nothing lies past the end of the text, a Ctrl-Z's bytes included.
    if (std::fseek(f, static_cast<long>(text.size() + 1 + size % 5), SEEK_SET) != 0 || !read_rest(f).empty())
        qfuzz::property_failed("a seek past the end reads bytes");
    std::fclose(f);

    // Writing: each LF becomes CR LF, nothing else changes.
    std::FILE* w = dos::fopen("OUT.DAT", "wt");
    if (!w) qfuzz::property_failed("cannot create the output");
    std::fwrite(raw.data(), 1, raw.size(), w);
    std::fclose(w);
    std::string expected;
    for (char c : raw) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    if (qfuzz::read_file("OUT.DAT") != expected) qfuzz::property_failed("text written differs");
    return 0;
}
