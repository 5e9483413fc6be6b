#include "screenlib/setup.h"

#include "dos/drives.h"
#include "dos/files.h"
#include "kit/kit.h"

namespace scr {

LibSettings& lib_settings() {
    static LibSettings settings;
    return settings;
}

int scr_lib_exit() {
    kit::kit_end();
    const std::string& start = lib_settings().start_dir;
    if (start.empty()) return 0;
    dos::change_dir(start);
    std::string store = start;
    if (store.back() != '\\') store += '\\';
    store += FIELD_STORE_NAME;
    return dos::remove(store) == 0 ? 0 : -1;
}

}  // namespace scr
