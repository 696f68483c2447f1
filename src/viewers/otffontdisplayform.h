#pragma once
// The font viewer's designer form.
#include "ui_otffontdisplay.h"
