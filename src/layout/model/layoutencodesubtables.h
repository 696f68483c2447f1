#pragma once
// Shared pieces of the subtable encoders (the encode slots of the format
// table), across their source files.
#include "layoutencodeparts.h"
#include "layoutformats.h"

#include <cstdio>
