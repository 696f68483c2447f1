#pragma once
// The Channelize panel's form.
#include "ui_qzovffchannelizesetup.h"
