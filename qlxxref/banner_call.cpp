#include "qlxxref/banner_call.h"

namespace qlx {

// TEMPORARY: no banner until the shared banner routine lands.
void show_banner() {}

}  // namespace qlx
