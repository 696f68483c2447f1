#include "panelfixtures.h"
