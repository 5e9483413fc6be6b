// The field-value store STRINGS.KVT: any store file is read back into a
// loaded screen and written by its eviction. A screen gets only its own
// block's bytes (a block of its length within 640 to 32767) or its
// defaults; an eviction writes nothing but that block (and, for a screen
// new to the store, the first empty header entry, with a block that lies
// over no other usable block); the values written come back; and a second
// eviction of the same screen leaves the file as the first did.
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/drives.h"
#include "fuzz/support.h"
#include "kit/kit.h"
#include "screenlib/screencache.h"
#include "screenlib/screenfile.h"
#include "screenlib/setup.h"
#include "screenlib/state.h"

namespace {

constexpr int FILE_NUMBER = 100;
constexpr int OTHER = 9;  // loaded to make the screen under test the least recently used
constexpr const char* STORE = "STRINGS.KVT";

// Screens 1 and 2 have the same total width (8), screen 3 another (4).
constexpr const char* SCREENS =
    "H,1,1,,0,2,1,10,78\nF,3,3,3,4,\"a1\"\nF,4,3,5,4,\"a2\"\n"
    "H,2,1,,0,2,1,10,78\nF,3,3,8,4,\"b\"\n"
    "H,3,1,,0,2,1,10,78\nF,3,3,4,4,\"c\"\n"
    "H,9,1,,0,2,1,10,78\nF,3,3,2,4\n";

struct Entry {
    int file, screen, offset, length;
    bool empty() const { return file == -1 && screen == -1 && offset == -1 && length == -1; }
    bool operator==(const Entry&) const = default;
};

int le16s(const std::string& s, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(s[at]) | (static_cast<std::uint8_t>(s[at + 1]) << 8));
}

// The header of a store file; empty when it is shorter than the header.
std::vector<Entry> header_of(const std::string& store) {
    std::vector<Entry> out;
    if (store.size() < static_cast<std::size_t>(scr::STORE_HEADER_SIZE)) return out;
    for (int i = 0; i < scr::STORE_ENTRIES; ++i)
        out.push_back({le16s(store, i * 8), le16s(store, i * 8 + 2), le16s(store, i * 8 + 4), le16s(store, i * 8 + 6)});
    return out;
}

// A block a screen of this total width may use.
bool usable(const Entry& e, long width) {
    return e.length == width && e.offset >= scr::STORE_HEADER_SIZE &&
           static_cast<long>(e.offset) + e.length <= scr::STORE_LIMIT;
}

const Entry* entry_of(const std::vector<Entry>& header, int screen) {
    for (const Entry& e : header)
        if (e.file == FILE_NUMBER && e.screen == screen) return &e;
    return nullptr;
}

// A screen's fields as value bytes (width each).
using Values = std::vector<std::string>;

void fresh(const std::string& store_path) {
    scr::reset_library();
    scr::lib_settings().desc_dir = "Z:\\";
    scr::lib_settings().store_path = store_path;
    static const std::string keys = [] {
        std::string s;
        for (int i = 0; i < 20; ++i) s += "Esc ";
        return s;
    }();
    kit::kit_test_start(keys);
}

struct Screen {
    scr::screen_field** table = nullptr;
    int count = 0;
};

Screen load(int screen) {
    Screen s;
    if (scr::setup_screen(FILE_NUMBER, screen, s.table, s.count) < scr::SCREEN_CACHED)
        qfuzz::property_failed("the screen file does not load");
    return s;
}

Values values_of(const Screen& s) {
    Values out;
    for (int i = 0; i < s.count; ++i) {
        const scr::screen_field& f = *s.table[i];
        if (f.value[f.width] != '\0') qfuzz::property_failed("a value lost its terminator");
        out.emplace_back(f.value, static_cast<std::size_t>(f.width));
    }
    return out;
}

long total_width(const Values& v) {
    long n = 0;
    for (const std::string& s : v) n += static_cast<long>(s.size());
    return n;
}

// What a screen with these defaults may get back from this store: its own
// usable block's fields, as far as the file holds them whole; the rest keep
// their defaults.
Values expected_back(const std::string& store, int screen, const Values& defaults) {
    Values out = defaults;
    std::vector<Entry> header = header_of(store);
    const Entry* e = entry_of(header, screen);
    if (!e || !usable(*e, total_width(defaults))) return out;
    std::size_t at = static_cast<std::size_t>(e->offset);
    for (std::string& v : out) {
        if (at + v.size() > store.size()) break;
        v = store.substr(at, v.size());
        at += v.size();
    }
    return out;
}

Screen load_other() {
    Screen s = load(OTHER);
    s.table[0]->state |= scr::ST_NO_SAVE;
    return s;
}

// The file after an eviction of the screen with these values, against the
// file before: only the screen's block and, for a screen new to the store,
// the first empty entry changed.
void check_eviction(const std::string& before, const std::string& after, int screen, const Values& typed) {
    std::vector<Entry> header = header_of(before);
    long width = total_width(typed);
    std::string block;
    for (const std::string& v : typed) block += v;

    long offset = -1;
    const Entry* saved = entry_of(header, screen);
    if (header.empty() || (saved && !usable(*saved, width))) {
        // No header, or a block that is not this screen's: nothing written.
        if (after != before) qfuzz::property_failed("the store was written without a usable block");
        return;
    }
    std::vector<Entry> now = header_of(after);
    if (saved) {
        offset = saved->offset;
        if (now != header) qfuzz::property_failed("the header changed for a saved screen");
    } else {
        // A new block that does not fit below 32768 is not saved.
        if (after == before) return;
        auto first_empty = std::find_if(header.begin(), header.end(), [](const Entry& e) { return e.empty(); });
        if (first_empty == header.end()) qfuzz::property_failed("saved without an empty entry");
        std::size_t k = static_cast<std::size_t>(first_empty - header.begin());
        const Entry& added = now[k];
        if (added.file != FILE_NUMBER || added.screen != screen || !usable(added, width))
            qfuzz::property_failed("the new entry is not the screen's");
        for (std::size_t i = 0; i < header.size(); ++i)
            if (i != k && !(now[i] == header[i])) qfuzz::property_failed("another header entry changed");
        offset = added.offset;
        for (const Entry& other : header) {
            if (other.empty() || other.length <= 0 || other.offset < scr::STORE_HEADER_SIZE ||
                static_cast<long>(other.offset) + other.length > scr::STORE_LIMIT)
                continue;
            if (offset < other.offset + other.length && other.offset < offset + width)
                qfuzz::property_failed("the new block lies over another screen's");
        }
    }
    std::size_t from = static_cast<std::size_t>(offset), to = from + static_cast<std::size_t>(width);
    if (after.size() != std::max(before.size(), to)) qfuzz::property_failed("the store has the wrong size");
    if (after.compare(from, block.size(), block) != 0) qfuzz::property_failed("the block is not the values");
    for (std::size_t i = scr::STORE_HEADER_SIZE; i < after.size(); ++i) {
        if (i >= from && i < to) continue;
        char was = i < before.size() ? before[i] : '\0';
        if (after[i] != was) qfuzz::property_failed("a byte outside the block changed");
    }
}

// One screen under test: read back, typed into, evicted, read back again
// and evicted again.
void exercise(const std::string& input, int screen, const Values& defaults) {
    const std::string path = qfuzz::workspace() + "/" + STORE;
    qfuzz::write_file(STORE, input);
    fresh(path);

    Values typed;
    std::string after_first;
    int code = qfuzz::run_guarded([&] {
        Screen s = load(screen);
        if (values_of(s) != expected_back(input, screen, defaults))
            qfuzz::property_failed("read back other bytes than the screen's own block");
        for (int i = 0; i < s.count; ++i) {
            scr::screen_field& f = *s.table[i];
            std::memset(f.value, 'K' + screen * 2 + i, static_cast<std::size_t>(f.width));
            if (f.width > 2) f.value[f.width - 1] = '\0';  // a shorter value and its terminator
        }
        typed = values_of(s);
        load_other();
        if (scr::evict_screen() != 1) qfuzz::property_failed("nothing evicted");
    });
    std::string after = qfuzz::read_file(STORE);
    if (code != -1000) {
        // Only "Too many screens" ends the program: a new screen, no entry left.
        std::vector<Entry> header = header_of(input);
        bool full = !header.empty() && !entry_of(header, screen) &&
                    std::none_of(header.begin(), header.end(), [](const Entry& e) { return e.empty(); });
        if (code != 1 || !full) qfuzz::property_failed("the program ended");
        // The fatal end's shutdown deletes the store; one still there is unchanged.
        if (std::filesystem::exists(path) && after != input) qfuzz::property_failed("the store changed on the way out");
        return;
    }
    check_eviction(input, after, screen, typed);
    after_first = after;

    code = qfuzz::run_guarded([&] {
        Screen s = load(screen);
        Values back = values_of(s);
        if (back != expected_back(after_first, screen, defaults))
            qfuzz::property_failed("read back other bytes than the screen's own block");
        std::vector<Entry> header = header_of(after_first);
        const Entry* e = entry_of(header, screen);
        if (e && usable(*e, total_width(typed)) && back != typed)
            qfuzz::property_failed("the saved values did not come back");
        load_other();
        if (scr::evict_screen() != 1) qfuzz::property_failed("nothing evicted");
    });
    if (code != -1000) qfuzz::property_failed("the program ended on the second eviction");
    if (qfuzz::read_file(STORE) != after_first) qfuzz::property_failed("a second eviction changed the store");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    dos::init_drives("", qfuzz::workspace());
    static std::array<Values, 4> defaults = [] {
        qfuzz::write_file("I_SCR100.DSC", SCREENS);
        std::array<Values, 4> out;
        fresh("");
        for (int screen = 1; screen <= 3; ++screen) out[screen] = values_of(load(screen));
        return out;
    }();
    const std::string input(qfuzz::as_text(data, size));
    for (int screen = 1; screen <= 3; ++screen) exercise(input, screen, defaults[screen]);
    fresh("");
    return 0;
}
