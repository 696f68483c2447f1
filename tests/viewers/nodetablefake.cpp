#include "nodetablefake.h"
