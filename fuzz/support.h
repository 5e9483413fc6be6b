// Shared set-up of the fuzz targets: a private workspace per process, the
// program's standard output thrown away, the program-ending exception caught,
// and a failed property that ends with abort() so the fuzzer keeps the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/program_exit.h"

namespace qfuzz {

// Makes a private directory the current one (once per process), maps drive
// C to the shipped tree, sends standard output to /dev/null.
void init_workspace();
const std::string& workspace();

void write_file(const std::string& name, std::string_view data);
std::string read_file(const std::string& name);  // empty when missing
void remove_file(const std::string& name);

// Runs f; a program end through qpt::ProgramExit gives its code, else -1000.
template <class F>
int run_guarded(F&& f) {
    try {
        f();
    } catch (const qpt::ProgramExit& e) {
        return e.code;
    }
    return -1000;
}

[[noreturn]] void property_failed(const char* what);

// True when the host path lies at or under the root directory.
bool host_under(const std::string& host, const std::string& root);

// Takes a target's choices from the input bytes: once they run out, every
// number is its lowest and every chance fails, so that every loop ends.
class Choices {
public:
    Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    unsigned byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    unsigned below(unsigned n) {  // 0 to n - 1
        unsigned v = byte();
        if (n > 256) v = v << 8 | byte();
        return v % n;
    }
    int in(int low, int high) { return low + static_cast<int>(below(static_cast<unsigned>(high - low + 1))); }
    bool chance(unsigned one_in) { return pos_ < size_ && below(one_in) == 0; }
    bool done() const { return pos_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

inline std::string_view as_text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace qfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
