// The kit's module state, one struct so a test can start from a fresh one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "kit/backend.h"
#include "kit/screen.h"
#include "kit/windows.h"

namespace kit {

struct KitKeyTable;

struct KitState {
    Screen screen;
    std::array<uint8_t, 256> attributes{};
    KitWindow whole;
    KitKeyTable* current_table = nullptr;
    int video_mode = 0;  // 0: as the backend reports
    int code_page = 437;
    int wn_err = 0;
    unsigned mf_read_mode = 1;
    int failing_shows = 0;
    std::string blanks;
    std::string test_log;  // what a test backend logged
    std::unique_ptr<Backend> backend;
};

KitState& state();
// Replaces the state by a fresh one (the backend is made on first use).
void reset_state();
// The backend, made from the settings when there is none yet.
Backend& backend();

// Attribute byte of a code through the table.
inline uint8_t attr_byte(int code) { return state().attributes[static_cast<uint8_t>(code)]; }

}  // namespace kit
