// A test base for the phases after the scan: a drive C with the standard
// shape library, the work files open with fresh state, and the table build's
// work on one drawing at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dos/files.h"
#include "qlxxref/drawing.h"
#include "qlxxref/reftext.h"
#include "qlxxref/resolve.h"
#include "qlxxref/tablebuild.h"
#include "qlxxref/workdb.h"
#include "tests/qlxxref/fixture_drawing.h"

namespace fixture {

inline Words sheet_frame() { return frame_record(3, 0, 0, 3500, 2300); }

class PhaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ws.write("c/QPT/SHAPE.LBR", standard_library().bytes());
        qlx::open_work_files();
        qlx::init_store_indexes();
        qlx::reset_reftext_state();
        qlx::reset_resolve_state();
    }
    void TearDown() override { qlx::reset_work_db(); }
    // What the table build does for one drawing.
    void file(const std::string& name) {
        std::FILE* f = dos::fopen(name, "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(qlx::read_drawing(f, name));
        std::fclose(f);
        qlx::strip_xref_texts();
        qlx::file_drawing_references(name);
    }
    Workspace ws;
};

}  // namespace fixture
