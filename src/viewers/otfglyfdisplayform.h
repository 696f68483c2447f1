#pragma once
// The glyph viewer's designer form.
#include "ui_otfglyfdisplay.h"
