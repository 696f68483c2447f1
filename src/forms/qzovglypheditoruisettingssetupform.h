#pragma once
// The form of the glyph editor's user interface preferences page.
#include "ui_qzovglypheditoruisettingssetup.h"
