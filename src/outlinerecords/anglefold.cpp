#include "anglefold.h"

// angfold is inline in its header; this unit keeps the header compiled on its own.
