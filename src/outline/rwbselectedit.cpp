#include "rwbselectedit.h"

#include "rwbheader.h"
#include "rwbremove.h"
#include "rwbselect.h"

int rwb_remove_selected_points(RwbCharacter *rec)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (!rec->header || !rec->selection || rwb_get_selection_mode(rec) != RWB_SELECT_POINTS)
        return 0;
    rwb_update_origin(rec);
    const int format = rwb_kxytype(rec);
    int n = rec->pointCount;
    const int result = dropselected(&format, &n, rec->types, rec->x, rec->y, &rec->pointCapacity,
                                    rec->contours, &rec->contourCapacity, rec->selection);
    rec->pointCount = n;
    rwb_selection(rec, RWB_SELECTION_CLEAR);
    rwb_update_header(rec, 0, 1);
    rwb_set_bearings_from_origin(rec);
    rec->status = result;
    return result;
}
