// The screen and form library: the one header a program includes.
#pragma once

#include "screenlib/colors.h"
#include "screenlib/convert.h"
#include "screenlib/datetime.h"
#include "screenlib/keyline.h"
#include "screenlib/lang.h"
#include "screenlib/messages.h"
#include "screenlib/paths.h"
#include "screenlib/setup.h"
