// DOS paths, names and wildcards: nothing resolves outside its drive's root,
// a parsed path formats to one that parses the same, and a valid 8.3 name
// matches itself and "*.*".
#include <sys/stat.h>

#include <string>

#include "dos/drives.h"
#include "dos/names.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    // The entry runs once per input in one process, so the tree is built on the first call and
    // reused after that.
    static bool tree_made = false;
    const std::string d = qfuzz::workspace() + "/d";
    if (!tree_made) {
        mkdir(d.c_str(), 0755);
        mkdir((d + "/SUB").c_str(), 0755);
        mkdir((d + "/sub/Lower").c_str(), 0755);
        qfuzz::write_file(d + "/SUB/FILE.TXT", "x");
        qfuzz::write_file(d + "/READ.ME", "x");
        tree_made = true;
    }
    // Set for every input, so the drive table does not carry over from the input before.
    dos::init_drives("D=" + d, d + "/SUB");
    std::string_view text = qfuzz::as_text(data, size);

    dos::DosPath parsed;
    if (dos::parse_path(text, parsed)) {
        // The formatted path names the same place (in upper case).
        dos::DosPath again;
        // format_path gives text that must parse again. The count of parts is compared here,
        // before the loop below indexes both lists with one k.
        bool same = dos::parse_path(dos::format_path(parsed), again) && again.drive == parsed.drive &&
                    again.parts.size() == parsed.parts.size();
        for (size_t k = 0; same && k < parsed.parts.size(); ++k)
            same = again.parts[k] == dos::to_upper(parsed.parts[k]);
        if (!same) qfuzz::property_failed("a formatted path parses differently");
    }
    // Both modes have to keep to the root, whether or not the last part may be a name that does
    // not exist yet.
    for (bool create : {false, true}) {
        std::string host;
        if (dos::resolve(text, host, create)) {
            dos::DosPath p;
            if (!dos::parse_path(text, p)) qfuzz::property_failed("resolved a path that does not parse");
            if (!qfuzz::host_under(host, dos::drive_root(p.drive)))
                qfuzz::property_failed("resolved outside the drive's root");
        }
    }
    // 12 is the longest 8.3 name: 8 characters, the dot and 3 more. substr takes what there is
    // when the text is shorter.
    std::string_view name = text.substr(0, 12);
    if (dos::is_valid_83(name)) {
        if (!dos::wild_match(name, name)) qfuzz::property_failed("a name does not match itself");
        if (!dos::wild_match("*.*", name)) qfuzz::property_failed("a name does not match *.*");
        // The upper-case copy is the pattern and the name as given is the text, so a lower-case
        // letter has to match its capital.
        if (!dos::wild_match(dos::to_upper(name), name)) qfuzz::property_failed("matching is not case-blind");
    }
    return 0;
}
