// The screen and form library: the one header a program includes. Every
// header of the library is here (the layering check holds it to that).
#pragma once

#include "screenlib/cacheops.h"
#include "screenlib/checks.h"
#include "screenlib/choices.h"
#include "screenlib/colors.h"
#include "screenlib/convert.h"
#include "screenlib/datetime.h"
#include "screenlib/fields.h"
#include "screenlib/form.h"
#include "screenlib/help.h"
#include "screenlib/keyline.h"
#include "screenlib/keyroutines.h"
#include "screenlib/lang.h"
#include "screenlib/messages.h"
#include "screenlib/paths.h"
#include "screenlib/screencache.h"
#include "screenlib/screenfile.h"
#include "screenlib/screenrun.h"
#include "screenlib/setup.h"
#include "screenlib/state.h"
