/*
 * Hands contour and selection edits on to the record-level functions; only the format query and
 * the sense change test for a null record here.
 */
#include "rwbcontourorder.h"

#include "rwbselect.h"
#include "rwbselectedit.h"

int rwb_get_format(const RwbCharacter *rec)
{
    return rec ? int(rec->flags & RWB_FORMAT_MASK) : 0;
}

void rwb_clear_selection(RwbCharacter *rec)
{
    // A second call undoes the first.
    rwb_invert_selection(rec);
}

int rwb_contour_sequence(RwbCharacter *rec, int mode)
{
    if (!rec)
        return RWB_NO_RECORD;
    // Tested after the record, so mode 6 without a record gives RWB_NO_RECORD, not 1.
    if (mode < 0 || mode > 5)
        return 1;
    return rwb_set_contour_sense(rec, mode);
}

int rwb_split_contours(RwbCharacter *rec, int flag)
{
    return rwb_sort_contours_by_nesting(rec, flag);
}
