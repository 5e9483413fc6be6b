// The other half of the planted module cycle.
#pragma once

#include "qlxxref/planted_cycle_a.h"

int planted_cycle_b();
