#pragma once
// The Glyph Copy Tool's designer form.
#include "ui_otfglyfcopytool.h"
