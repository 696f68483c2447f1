#pragma once
// The messenger window's form.
#include "ui_qzovmessenger.h"
