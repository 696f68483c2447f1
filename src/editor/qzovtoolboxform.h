#pragma once
// The tool box's form.
#include "ui_qzovtoolbox.h"
