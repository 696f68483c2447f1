#pragma once
// The shortcut page's form.
#include "ui_qzovshortcutsetup.h"
