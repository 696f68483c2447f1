#pragma once
// Record-level edits of the selected points or contours: removal, copying
// between records, shifting, contour senses, nesting order and start
// points. Each keeps the drawing origin fixed and leaves the record with a
// rebuilt header and contour table. Points and contours count from 0.
#include "rwbcharacter.h"

// Deletes the points flagged in point mode (16) with the point removal
// kernel; the flags are cleared. 0, or 1 for a format other than ZR, BE
// and QQ; 103 for a null record.
int rwb_remove_selected_points(RwbCharacter *rec);
