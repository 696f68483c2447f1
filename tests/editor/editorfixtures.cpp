// The Q_OBJECT classes of editorfixtures.h get their moc output from here.
#include "editorfixtures.h"
