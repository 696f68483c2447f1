// Stand-in until the format converters land: a conversion to the record's
// own format rescales; every other pair reports 112 and leaves the record.
#include "rwbconvert.h"

#include "rwbheader.h"
#include "rwbtransform.h"

namespace {

int unsupported(RwbCharacter *rec)
{
    if (!rec)
        return 103;
    rec->status = 112;
    return 112;
}

} // namespace

int rwb_convert(RwbCharacter *rec, int unit, int format)
{
    if (!rec)
        return 103;
    rec->status = 0;
    if (rwb_kxytype(rec) != format)
        return unsupported(rec);
    const int c = rwb_get_unit(rec, unit);
    if (c != unit && c != 0 && unit != 0) {
        const float e = float(unit) / float(c);
        rwb_set_metrics(rec, rwb_get_number(rec), rwb_get_width(rec) * e, rwb_get_lsb(rec) * e,
                        rwb_get_height(rec) * e, rwb_get_tsb(rec) * e);
        rwb_transform(rec, 1, e, 0, 0, e, 0, 0);
    }
    if (c != unit && unit != 0)
        rwb_set_unit(rec, unit);
    return rwb_get_status(rec);
}

int rwb_zrtobe(RwbCharacter *rec, int) { return unsupported(rec); }
int rwb_zrtobe_tol(RwbCharacter *rec, int, int, float, float, float) { return unsupported(rec); }
int rwb_zrtoqq(RwbCharacter *rec) { return unsupported(rec); }
int rwb_zrtobe_dyn(RwbCharacter *rec, int, int, float, float, float) { return unsupported(rec); }
int rwb_betozr(RwbCharacter *rec, int) { return unsupported(rec); }
int rwb_betoqq(RwbCharacter *rec, int) { return unsupported(rec); }
int rwb_qqtobe(RwbCharacter *rec, int) { return unsupported(rec); }
int rwb_qqtozr(RwbCharacter *rec, int) { return unsupported(rec); }
int rwb_detail_digitize(RwbCharacter *rec) { return unsupported(rec); }
