#pragma once
// The glyph display page's form.
#include "ui_qzovcharsettingssetup.h"
