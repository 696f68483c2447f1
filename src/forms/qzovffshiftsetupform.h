#pragma once
// The designer form of a glyph tool panel.
#include "ui_qzovffshiftsetup.h"
