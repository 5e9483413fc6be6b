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
std::string read_file(const std::string& name);   // empty when missing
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

inline std::string_view as_text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace qfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
