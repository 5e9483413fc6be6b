// The sign-on banner of this program.
#pragma once

namespace qlx {

// TEMPORARY until the shared banner routine lands: fill in with the common
// banner's call (name "QLXXREF ", version " 1.5 ", a 2-second pause).
void show_banner();

}  // namespace qlx
