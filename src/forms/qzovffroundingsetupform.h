#pragma once
// The Rounding panel's form.
#include "ui_qzovffroundingsetup.h"
