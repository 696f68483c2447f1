#pragma once
// The node dumper's form.
#include "ui_qzovffdumper.h"
