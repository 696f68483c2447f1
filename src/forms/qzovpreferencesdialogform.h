#pragma once
// The preferences dialog's form.
#include "ui_qzovpreferencesdialog.h"
