// The Q_OBJECT classes of viewerfixtures.h get their moc output from here.
#include "viewerfixtures.h"
