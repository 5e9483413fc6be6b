#include "savlint/kit.h"

namespace slv {

void kit_start() {}

}  // namespace slv
