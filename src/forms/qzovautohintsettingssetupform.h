#pragma once
// The form of the autohinting preferences page.
#include "ui_qzovautohintsettingssetup.h"
