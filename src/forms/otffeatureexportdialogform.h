#pragma once
// The designer form of a dialog of the font exports and feature files.
#include "ui_otffeatureexportdialog.h"
