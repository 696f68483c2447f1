#pragma once
// The file options page's form.
#include "ui_qzovfilesettingssetup.h"
