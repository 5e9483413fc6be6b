#include "qlxxref/resolve.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "dos/drives.h"
#include "dos/files.h"
#include "dos/rewrite.h"
#include "qlxxref/classline.h"
#include "qlxxref/drawing.h"
#include "qlxxref/log.h"
#include "qlxxref/queries.h"
#include "qlxxref/scan.h"

namespace qlx {
namespace {

constexpr int SLOT_WORDS = REF_TEXT_LEN / 2;

bool classes_fit(int pass, int class_o, int class_i) { return class_o == 8 && class_i == (pass == 1 ? 8 : 7); }

// The record starts of the drawing as it was read in this pass.
struct DrawingWalk {
    std::array<char, DRAWING_BUFFER_WORDS> start{};
    DrawingWalk() {
        for_each_record([&](int index) { start[static_cast<size_t>(index)] = 1; });
    }
    // The entry's block index is a block of its class with room for its slot.
    bool slot_matches(const EntryRecord& e) const {
        int index = e.block_index;
        if (index < DRAWING_HEADER_WORDS || index >= record_end() || !start[index]) return false;
        const int16_t* block = drawing_image() + index;
        return block[0] == e.class_ && e.slot_offset >= 2 && e.slot_offset + SLOT_WORDS <= block[1];
    }
};

void verbose_dump(const char* heading, int own_class, int other_class, const std::string& path, bool skip,
                  int own_resolved, int other_resolved, std::string_view desc) {
    screen_message("%s", heading);
    screen_message("fn_ntry.class = %d\n", own_class);
    screen_message("fn1_ntry.class = %d\n", other_class);
    screen_message("scr_fle_inf.f_name = %s\n", path.c_str());
    screen_message("scr1_fle_inf.f_name = %s\n", resolve_state().last_lookup.c_str());
    screen_message("skip =%d fn_ntry.resolved = %d fn1_ntry.resolved = %d\n", skip ? 1 : 0, own_resolved,
                   other_resolved);
    screen_message("f_entr.desc = %s\n", std::string(desc).c_str());
}

// Destination d of output O: its reference slot, or an xref text record on
// the grid below its xref place.
void place_destination(EntryRecord& out, int d, std::string_view text, const ClassConstants& k) {
    if (d == 1) {
        set_slot_text(out.block_index, out.slot_offset, text, REF_TEXT_LEN);
    } else {
        int column = (d - 2) % 3;
        int row = (d - 2) / 3 + 1;
        int x = out.xref_x, y = out.xref_y;
        int x1 = nearer_left_edge(x) ? x + column * k.cone : x - column * k.cone;
        int y1 = y - row * k.ctwo;
        int16_t word13 = drawing_image()[out.block_index + BLOCK_XREF_WORD];
        auto rec = make_xref_text_record(x1, y1, k.l, word13, text);
        if (!append_record(rec.data(), XREF_TEXT_WORDS)) {
            log_raw("Serious error ... execution aborting\n\r");
            log_raw("Database overflow (cannot add required xref text strings\n");
            screen_message("\nSerious error ... execution aborting\n\r");
            screen_message("Database overflow (cannot add required xref text strings\n");
            fatal_exit(1);
        }
    }
    out.resolved = 1;
}

void resolve_outputs(int pass, bool verbose, const FileinfoRecord& info, const std::string& path,
                     const DrawingWalk& walk) {
    WorkDb& db = work_db();
    for (int32_t at = info.first_output; at != NO_RECORD;) {
        EntryRecord out = read_entry_at(db.output.data, at);
        int32_t next = out.next_in_drawing;
        DescriptionRecord drec = read_description_at(db.output, out.desc_offset);
        std::string desc(desc_text(drec));
        if (!walk.slot_matches(out)) {
            log_message("Slot of %s in %s no longer matches ... skipping\n", desc.c_str(), path.c_str());
            at = next;
            continue;
        }
        ClassConstants k = fetch_constant(drawing_image() + out.block_index);
        int32_t first_input;
        // An output of a class no pass pairs finds no partner; only the
        // verbose dump needs its walk.
        bool may_pair = verbose || out.class_ == 8;
        if (may_pair && find_partner_description(db.output, out.desc_offset, desc, db.input, first_input)) {
            int c = out.placed;
            for (int32_t i_at = first_input; i_at != NO_RECORD;) {
                EntryRecord in = read_entry_at(db.input.data, i_at);
                bool partner = false;
                if (classes_fit(pass, out.class_, in.class_)) {
                    resolve_state().last_lookup = f_name_text(read_fileinfo_at(in.fileinfo_offset));
                    partner = is_partner(pass, out.class_, in.class_, path, resolve_state().last_lookup, desc);
                }
                if (verbose)
                    verbose_dump("\n Outputs\n", out.class_, in.class_, path, !partner, out.resolved, in.resolved,
                                 desc);
                if (partner) place_destination(out, ++c, ref_text(in), k);
                i_at = in.next_in_desc;
            }
            out.placed = static_cast<int16_t>(c);
        }
        if (out.resolved != 0) out.resolved = static_cast<uint8_t>(pass);
        write_entry_at(at, out, db.output.data);
        at = next;
    }
}

void resolve_inputs(int pass, bool verbose, const FileinfoRecord& info, const std::string& path,
                    const DrawingWalk& walk) {
    WorkDb& db = work_db();
    for (int32_t at = info.first_input; at != NO_RECORD;) {
        EntryRecord in = read_entry_at(db.input.data, at);
        int32_t next = in.next_in_drawing;
        bool sound = walk.slot_matches(in);
        // Each pass pairs inputs of one class: another input is left as it
        // is, and only the verbose dump walks its partners.
        bool may_pair = verbose || in.class_ == (pass == 1 ? 8 : 7);
        if (sound && !may_pair) {
            at = next;
            continue;
        }
        DescriptionRecord drec = read_description_at(db.input, in.desc_offset);
        std::string desc(desc_text(drec));
        if (!sound) {
            log_message("Slot of %s in %s no longer matches ... skipping\n", desc.c_str(), path.c_str());
            at = next;
            continue;
        }
        int32_t first_output;
        if (find_partner_description(db.input, in.desc_offset, desc, db.output, first_output)) {
            for (int32_t o_at = first_output; o_at != NO_RECORD;) {
                EntryRecord out = read_entry_at(db.output.data, o_at);
                bool partner = false;
                if (classes_fit(pass, out.class_, in.class_)) {
                    resolve_state().last_lookup = f_name_text(read_fileinfo_at(out.fileinfo_offset));
                    partner = is_partner(pass, out.class_, in.class_, resolve_state().last_lookup, path, desc);
                }
                if (verbose)
                    verbose_dump("\n Inputs\n", in.class_, out.class_, path, !partner, in.resolved, out.resolved, desc);
                if (partner) {
                    set_slot_text(in.block_index, in.slot_offset, ref_text(out), REF_TEXT_LEN);
                    in.resolved = static_cast<uint8_t>(pass);
                }
                o_at = out.next_in_desc;
            }
        }
        write_entry_at(at, in, db.input.data);
        at = next;
    }
}

}  // namespace

ResolveState& resolve_state() {
    static ResolveState s;
    return s;
}

int class7_in_module_cached(std::string_view desc, std::string_view path) {
    ResolveState& s = resolve_state();
    std::string& key = s.class7_key;  // kept, so a lookup allocates nothing
    key.assign(desc);
    key += '\0';
    key += file_name_part(path).substr(0, 5);
    // An output's class-7 partners ask the same question in a row.
    if (s.class7_last_value >= 0 && key == s.class7_last_key) return s.class7_last_value;
    auto it = s.class7_cache.find(key);
    if (it == s.class7_cache.end()) it = s.class7_cache.emplace(key, is_class7_in_module(desc, path)).first;
    s.class7_last_key = key;
    s.class7_last_value = it->second;
    return it->second;
}

void forget_class7_answers() {
    ResolveState& s = resolve_state();
    s.class7_cache.clear();
    s.class7_last_value = -1;
}

void reset_resolve_state() { resolve_state() = ResolveState{}; }

std::string drawing_host_path(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos || cut == 0 || cut + 1 == path.size() || path.find(':', cut) != std::string::npos)
        return dos::host_path(path);
    std::string key = dos::get_cwd();
    key += '\n';
    key.append(path, 0, cut);
    auto& dirs = resolve_state().dir_host;
    auto it = dirs.find(key);
    if (it == dirs.end()) {
        std::string dir = dos::host_path(std::string_view(path).substr(0, cut));
        if (dir.empty()) return dos::host_path(path);
        it = dirs.emplace(std::move(key), std::move(dir)).first;
    }
    std::string name = dos::find_host_entry(it->second, std::string_view(path).substr(cut + 1));
    if (name.empty()) return dos::host_path(path);
    std::string host = it->second;
    if (host.empty() || host.back() != '/') host += '/';
    return host + name;
}

void note_drawing_host(const std::string& path, const std::string& host) {
    if (host.empty() || path.size() >= static_cast<size_t>(F_NAME_SIZE)) return;
    const auto& filed = work_db().fileinfo_by_path;
    auto it = filed.find(path);
    if (it != filed.end()) resolve_state().host_of.emplace(it->second, host);
}

bool is_partner(int pass, int class_o, int class_i, std::string_view out_path, std::string_view in_path,
                std::string_view desc) {
    if (!classes_fit(pass, class_o, class_i)) return false;
    bool same = same_module(out_path, in_path);
    if (pass == 1) return same;
    return !same && class7_in_module_cached(desc, out_path) == 0;
}

namespace {

// The drawing for a pass: read from its file, or taken from what pass 1 left
// of it in memory (in pass 2, or in pass 1 for a drawing two fileinfo records
// name). old is the open drawing when its file is needed (for reading, or for
// the bytes behind what is held).
struct PassDrawing {
    std::string host;
    std::FILE* old = nullptr;
    HeldDrawing* held = nullptr;
    bool read_whole = false;  // read whole, without a stream, and sound
    bool sound = true;        // false: a read without a stream found it damaged
    ~PassDrawing() {
        if (old) std::fclose(old);
    }
};

// Opens the drawing of a fileinfo record for a pass: false after the
// "Error opening" report (the drawing is passed over). The host path is
// resolved once, in the pass that first opens the drawing.
bool open_for_pass(int32_t fi, const std::string& path, PassDrawing& d) {
    ResolveState& s = resolve_state();
    auto known = s.host_of.find(fi);
    d.host = known != s.host_of.end() ? known->second : dos::host_path(path);
    if (known == s.host_of.end() && !d.host.empty()) s.host_of.emplace(fi, d.host);
    auto it = d.host.empty() ? s.held.end() : s.held.find(d.host);
    if (it != s.held.end()) {
        d.held = &it->second;
        if (d.held->head_is_all) return true;
        d.old = dos::fopen_host(d.host, "rb");
    } else if (!d.host.empty()) {
        // Opened for reading and writing, as the rewrite will need; a
        // drawing read whole needs no stream.
        bool opened = false;
        d.read_whole = read_drawing_at(d.host, path, true, opened, d.sound) && drawing_state().whole_file;
        if (!opened) {
            log_message("Error opening %s in resolve .. skipping\n", path.c_str());
            return false;
        }
        if (d.read_whole || !d.sound) return true;
        d.old = dos::fopen_host(d.host, "r+b");
    }
    if (!d.old) {
        log_message("Error opening %s in resolve .. skipping\n", path.c_str());
        return false;
    }
    // The drawing is read whole in one go; a stream buffer would only cost a
    // probe of the descriptor.
    std::setvbuf(d.old, nullptr, _IONBF, 0);
    return true;
}

// What pass 1 leaves of the drawing in memory: its first bytes as a rewrite
// now would leave them. A drawing taken from memory keeps what lay behind
// those bytes there.
void hold_drawing(const std::string& path, PassDrawing& d) {
    std::vector<unsigned char> head = written_head();
    bool head_is_all = drawing_state().whole_file;
    if (d.held) {
        if (head.size() < d.held->head.size())
            head.insert(head.end(), d.held->head.begin() + static_cast<long>(head.size()), d.held->head.end());
        head_is_all = d.held->head_is_all;
    }
    resolve_state().held[d.host] = HeldDrawing{path, d.host, std::move(head), head_is_all};
}

}  // namespace

// When the run ends early each drawing is left whole with the passes it went
// through, as if each pass had rewritten it.
void write_held_drawings() {
    for (const auto& entry : resolve_state().held) {
        const HeldDrawing& h = entry.second;  // not a binding: clang 14 cannot capture one
        int rc = dos::rewrite_host_file(h.host, [&](std::FILE* out) {
            if (std::fwrite(h.head.data(), 1, h.head.size(), out) != h.head.size()) return false;
            if (h.head_is_all) return true;
            std::FILE* old = dos::fopen_host(h.host, "rb");
            if (!old) return false;
            bool ok = std::fseek(old, static_cast<long>(h.head.size()), SEEK_SET) == 0;
            char buf[8192];
            size_t got;
            while (ok && (got = std::fread(buf, 1, sizeof buf, old)) > 0) ok = std::fwrite(buf, 1, got, out) == got;
            ok = ok && !std::ferror(old);
            std::fclose(old);
            return ok;
        });
        if (rc != 0) log_message("Error writing %s ... Exiting\n", h.path.c_str());
    }
    resolve_state().held.clear();
}

void resolve_pass(int pass, bool verbose) {
    log_message("Performing resolve pass # %d\n", pass);
    ResolveState& s = resolve_state();
    for (int32_t fi = work_db().fileinfo_head; fi != NO_RECORD;) {
        FileinfoRecord info = read_fileinfo_at(fi);
        int32_t next = info.next;
        std::string path(f_name_text(info));
        log_message("Resolving drawing %s\n", path.c_str());
        PassDrawing d;
        if (!open_for_pass(fi, path, d)) {
            fi = next;
            continue;
        }
        bool sound = d.held                     ? load_drawing(d.held->head.data(),
                                                               std::min<long>(static_cast<long>(d.held->head.size()), DRAWING_IMAGE_BYTES),
                                                               d.held->head_is_all && d.held->head.size() < DRAWING_IMAGE_BYTES, path)
                     : d.read_whole || !d.sound ? d.sound
                                                : read_drawing(d.old, path);
        if (!sound) {
            fi = next;
            continue;
        }
        // Pass 1 removes the texts of an earlier run; pass 2 does so only for
        // a drawing pass 1 could not read, so its slots are not written
        // beside stale texts.
        if (pass == 1 || !s.stripped.count(fi)) {
            strip_xref_texts();
            if (pass == 1) s.stripped.insert(fi);
        }
        DrawingWalk walk;
        resolve_outputs(pass, verbose, info, path, walk);
        resolve_inputs(pass, verbose, info, path, walk);
        if (pass == 1) {
            hold_drawing(path, d);  // written once, with pass 2's changes
        } else if (d.held) {
            write_drawing_back(d.held->head, d.held->head_is_all, d.old, path, d.host);
            s.held.erase(d.host);
        } else {
            write_drawing_back(d.old, path, d.host);
        }
        fi = next;
    }
}

void resolve_references(bool verbose) {
    try {
        resolve_pass(1, verbose);
        resolve_pass(2, verbose);
    } catch (...) {
        write_held_drawings();
        throw;
    }
}

}  // namespace qlx
