/*
 * Gathers the stems that successive point records refer to into groups without overlaps, then
 * writes hint sets for the stretches of points over which both axes keep their group.
 * t1hints_build_groups must run first: it stores in each record the 1-based number of the group in
 * force, or 0 where the record has no usable stem, and t1hints_write_sets looks for changes in
 * those numbers. Only the newest group of an axis takes further stems. Each group owns three
 * parallel arrays, which hint_groups_free releases.
 */
#include "t1hintgroups.h"

namespace {

// A negative width runs down from its position, so both stems are first put as low and high:
// position 100 with width -20 covers 80 to 100, which meets a stem starting at 90 but not one
// starting at 100.
bool meets(int p1, int w1, int p2, int w2)
{
    const int lo1 = w1 < 0 ? p1 + w1 : p1, hi1 = w1 < 0 ? p1 : p1 + w1;
    const int lo2 = w2 < 0 ? p2 + w2 : p2, hi2 = w2 < 0 ? p2 : p2 + w2;
    return (lo1 >= lo2 && lo1 < hi2) || (lo2 >= lo1 && lo2 < hi1);
}

bool isMember(const HintGroup &g, int number)
{
    for (int m = 0; m < g.count; ++m)
        if (g.members[m] == number)
            return true;
    return false;
}

// Shifts larger members up from the end to keep the numbers increasing and the three arrays in
// step: 4 put into 2, 5, 9 lands at index 1. The caller has already ruled out a duplicate.
void insert(HintGroup &g, int number, const T1Stem &s)
{
    int at = g.count;
    while (at > 0 && g.members[at - 1] > number) {
        g.members[at] = g.members[at - 1];
        g.positions[at] = g.positions[at - 1];
        g.widths[at] = g.widths[at - 1];
        --at;
    }
    g.members[at] = int16_t(number);
    g.positions[at] = s.position;
    g.widths[at] = s.width;
    ++g.count;
}

// Stem numbers count from 1; a number outside the table or a stem of width 0 leaves the record
// with group 0 and the current group unchanged.
int walkAxis(int s, const T1StemTable *stems, HintGroup *groups, int *count, int16_t *group)
{
    *group = 0;
    if (s < 1 || s > stems->count || stems->stems[s - 1].width == 0)
        return 0;
    const T1Stem &stem = stems->stems[s - 1];
    int status = 0;
    if (*count == 0) {
        hint_group_new(groups, 0, stem.position, stem.width, s - 1, T1_STEM_ROOM, &status);
        if (status)
            return status;
        *count = 1;
    } else {
        HintGroup &g = groups[*count - 1];
        // Older groups are not searched, so a stem can return in a later one: if A and B overlap,
        // the order A, B, A opens three groups.
        if (!isMember(g, s)) {
            if (!hint_group_overlaps(stem.position, stem.width, &g)) {
                insert(g, s, stem);
            } else {
                // hint_group_new adds 1 to the stem it is given, hence s - 1.
                hint_group_new(groups, *count, stem.position, stem.width, s - 1, T1_STEM_ROOM, &status);
                if (status)
                    return status;
                ++*count;
            }
        }
    }
    *group = int16_t(*count);
    return 0;
}

} // namespace

void hint_group_new(HintGroup *groups, int index, int position, int width, int stem, int capacity, int *status)
{
    *status = 0;
    if (index >= T1_GROUP_ROOM || index < 0) {
        *status = T1_GROUPS_FULL;
        return;
    }
    HintGroup &g = groups[index];
    // The slot is cleared without freeing anything, so it must not hold live arrays.
    g = HintGroup{};
    const size_t bytes = sizeof(int16_t) * size_t(capacity > 0 ? capacity : 1);
    g.members = static_cast<int16_t *>(bs_malloc(bytes));
    g.positions = static_cast<int16_t *>(bs_malloc(bytes));
    g.widths = static_cast<int16_t *>(bs_malloc(bytes));
    if (!g.members || !g.positions || !g.widths) {
        // Releases whichever of the three allocations succeeded and leaves the slot's count at 0.
        hint_groups_free(groups + index, 1);
        *status = T1_NO_MEMORY;
        return;
    }
    g.members[0] = int16_t(stem + 1);
    g.positions[0] = int16_t(position);
    g.widths[0] = int16_t(width);
    g.count = 1;
}

void hint_groups_free(HintGroup *groups, int count)
{
    // A null array ends the loop at once. The group array itself stays with the caller.
    for (int k = 0; groups && k < count; ++k) {
        bs_free(&groups[k].members);
        bs_free(&groups[k].positions);
        bs_free(&groups[k].widths);
        groups[k].count = 0;
    }
}

int hint_group_overlaps(int position, int width, const HintGroup *group)
{
    for (int m = 0; m < group->count; ++m)
        if (meets(position, width, group->positions[m], group->widths[m]))
            return 1;
    return 0;
}

int t1hints_build_groups(T1Point *records, int n, const T1StemTable *hstems, const T1StemTable *vstems,
                         HintGroup *hgroups, int *hcount, HintGroup *vgroups, int *vcount)
{
    *hcount = *vcount = 0;
    for (int i = 0; i < n; ++i) {
        if (const int s = walkAxis(records[i].hstem, hstems, hgroups, hcount, &records[i].hgroup))
            return s;
        if (const int s = walkAxis(records[i].vstem, vstems, vgroups, vcount, &records[i].vgroup))
            return s;
    }
    return 0;
}

int t1hints_write_sets(const T1Point *records, int n, const HintGroup *hgroups, int hcount, const HintGroup *vgroups,
                       int vcount, const T1HintArrays *out, int32_t *hintCount, int32_t *setCount)
{
    *hintCount = *setCount = 0;
    if (!hcount && !vcount)
        return 0;
    // Counted locally and handed out only on success, so a failure leaves both output counts at 0
    // even though the arrays are partly written.
    int hints = 0, sets = 0;
    // The members of the current groups as hints of the newest set; false
    // when the arrays are full.
    auto add = [&](int h, int v) {
        if (sets >= T1_HINT_ROOM)
            return false;
        const int set = sets++;
        for (int axis = 1; axis <= 2; ++axis) {
            const int g = axis == 1 ? h : v;
            // An axis without groups is passed over, since even group 1 lies above its count of 0.
            if (g < 1 || g > (axis == 1 ? hcount : vcount))
                continue;
            const HintGroup &group = (axis == 1 ? hgroups : vgroups)[g - 1];
            for (int m = 0; m < group.count; ++m) {
                if (hints >= T1_HINT_ROOM)
                    return false;
                out->set[hints] = set;
                out->axis[hints] = axis;
                out->low[hints] = group.positions[m];
                out->high[hints] = group.positions[m] + group.widths[m];
                ++hints;
            }
        }
        return true;
    };
    out->first[0] = 0;
    out->end[0] = n - 1;
    bool fits = add(1, 1);
    if (fits && (hcount > 1 || vcount > 1)) {
        int h = 1, v = 1;
        for (int k = 0; k < n && fits; ++k) {
            const T1Point &r = records[k];
            bool change = false;
            // A record with group 0 on an axis changes nothing there. When both axes change at one
            // record, v is updated along with h, so a single set is opened.
            if (r.hgroup && r.hgroup != h) {
                change = true;
                h = r.hgroup;
                if (r.vgroup)
                    v = r.vgroup;
            } else if (r.vgroup && r.vgroup != v) {
                change = true;
                v = r.vgroup;
            }
            if (!change)
                continue;
            if (sets >= T1_HINT_ROOM) {
                fits = false;
                break;
            }
            // Neighbouring sets share the point of the change: with 10 points and a change at
            // record 4, the sets run from 0 to 4 and from 4 to 9.
            out->end[sets - 1] = k;
            out->first[sets] = k;
            fits = add(h, v);
        }
    }
    if (!fits)
        return T1_HINTS_FULL;
    out->end[sets - 1] = n - 1;
    *hintCount = hints;
    *setCount = sets;
    return 0;
}
