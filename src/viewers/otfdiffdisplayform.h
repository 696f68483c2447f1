#pragma once
// The table comparator's designer form.
#include "ui_otfdiffdisplay.h"
