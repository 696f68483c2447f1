#pragma once
// The clipboard display's form.
#include "ui_qzovclipdisplay.h"
