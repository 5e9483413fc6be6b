#include "screenlib/libsettings.h"

namespace scr {

LibSettings& lib_settings() {
    static LibSettings settings;
    return settings;
}

}  // namespace scr
