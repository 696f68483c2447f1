#pragma once
// The designer form of a glyph tool panel.
#include "ui_qzovffrotatesetup.h"
