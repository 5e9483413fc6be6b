// Screen-definition files: any file loads or is refused with a message, a
// loaded screen's records hold together (values within their fields, pages
// adding up to the field count), a second call finds it cached, and two
// fresh loads of one file agree. Its choice lists open, match and close.
#include <cstring>
#include <string>

#include "dos/drives.h"
#include "fuzz/support.h"
#include "kit/kit.h"
#include "screenlib/checks.h"
#include "screenlib/choices.h"
#include "screenlib/screencache.h"
#include "screenlib/screenfile.h"
#include "screenlib/setup.h"
#include "screenlib/state.h"

namespace {

// A long run of Esc keys, so that a message or list waiting for a key during a load finds one; a
// script that runs dry would end the run, which the caller counts as a failure.
std::string escapes() {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += "Esc ";
    return s;
}

// Resetting the library drops the cached screens, so the next load reads the file again. The
// directory and the key script are set after the reset.
void fresh() {
    scr::reset_library();
    scr::lib_settings().desc_dir = "Z:\\";
    static const std::string keys = escapes();
    kit::kit_test_start(keys);
}

struct Loaded {
    int result = 0;
    int count = 0;
    std::string values;
    // Compares all three members, so two refused loads agree when their result and count do.
    bool operator==(const Loaded&) const = default;
};

// Loads one screen of the file and checks its records. It needs fresh() before it: a cached screen
// would return early with SCREEN_CACHED and no values.
Loaded load(int screen) {
    Loaded out;
    scr::screen_field** table = nullptr;
    out.result = scr::setup_screen(100, screen, table, out.count);
    if (out.result != scr::SCREEN_LOADED) return out;
    const scr::screen_cache_entry* e = scr::find_screen_of_table(table);
    if (!e) qfuzz::property_failed("a loaded table has no owner");
    int total = 0;
    for (int p = 0; p < scr::MAX_PAGES; ++p) {
        total += e->field_count[p];
        if (e->first_slot[p] != -1 && e->first_slot[p] >= out.count) qfuzz::property_failed("first slot past the fields");
    }
    if (total != out.count) qfuzz::property_failed("pages do not add up");
    for (int i = 0; i < out.count; ++i) {
        const scr::screen_field& f = *table[i];
        // The width is tested before the cast, so a negative one cannot pass as a huge size. A
        // field of width 12 may hold up to 12 characters before its NUL.
        if (f.width < 1 || f.width > 80 || std::strlen(f.value) > static_cast<size_t>(f.width))
            qfuzz::property_failed("value outside its field");
        // Takes the full width, including what follows an early NUL, so the two loads must also
        // agree on those bytes.
        out.values.append(f.value, static_cast<size_t>(f.width));
    }
    return out;
}

// Must follow a successful load of the same screen with no fresh() between, since setup_screen has
// to answer from the cache.
void exercise_lists(int screen) {
    scr::screen_field** table = nullptr;
    int count = 0;
    if (scr::setup_screen(100, screen, table, count) != scr::SCREEN_CACHED) qfuzz::property_failed("not cached");
    for (int i = 0; i < count; ++i) {
        scr::screen_field& f = *table[i];
        // The extra byte carries the NUL along; load has already checked that the value fits its
        // width.
        std::memcpy(f.edit, f.value, static_cast<size_t>(f.width) + 1);
        scr::check_field(f, f.edit, 1);
        if (!f.choices) continue;
        scr::choice_list_state st;
        scr::open_choice_list(*f.choices, st);
        // A list that did not open is not drawn, but matching and closing still run on it, with
        // st.open telling the close which case it is.
        if (st.open) scr::draw_choice_list(st.last_index, 0, *f.choices);
        scr::match_choice(f, f.choices.get(), st);
        scr::close_choice_list(st.open, *f.choices);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    dos::init_drives("", qfuzz::workspace());
    qfuzz::write_file("I_SCR100.DSC", qfuzz::as_text(data, size));
    for (int screen : {1, 2}) {
        Loaded first, second;
        // The guard gives -1000 when the body runs to its end, so a file that is refused must come
        // back as a result and not end the program.
        int code = qfuzz::run_guarded([&] {
            fresh();
            first = load(screen);
            if (first.result == scr::SCREEN_LOADED) exercise_lists(screen);
            fresh();
            second = load(screen);
        });
        if (code != -1000) qfuzz::property_failed("the program ended");
        if (!(first == second)) qfuzz::property_failed("two loads of one file differ");
        if (first.result != -1 && first.result != scr::SCREEN_LOADED) qfuzz::property_failed("unexpected result");
    }
    // Drops the screens of the last load, so none stay cached after this input.
    fresh();
    return 0;
}
