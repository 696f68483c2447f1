/*
 * Duplicates interpreter items, graphics states and paths. PS_Copy_Item makes a new item around a
 * shared array, string or dictionary, while copyWithValue builds a new value and, when recursive,
 * calls back through PS_Copy_Item_Recursive for each element, key and value. Types without a value
 * of their own to duplicate fall through from copyWithValue to PS_Copy_Item. Save items are the
 * exception to sharing: even PS_Copy_Item duplicates their state and both its paths through
 * copyState and PS_Copy_Path. Reference counts are kept by hand, so a pointer taken over by a
 * struct or slot copy must be counted afterwards.
 */
#include "pscopy.h"

#include "psopshared.h"

#include <cstdio>

namespace {

// Passes null through, so a creator's result can be wrapped directly without a check at each call.
// The executable flag belongs to the item and not to its value, so it has to be carried over
// separately.
PS_Item *finish(PS_Item *copy, const PS_Item *source)
{
    if (copy)
        copy->executable = source->executable;
    return copy;
}

// To be called right after a whole-struct assignment: the assigned pointers are then held by two
// states but counted for one. Without it, releasing either state could free items the other still
// uses.
void refStateItems(PS_GState *gs)
{
    for (PS_Item *p : gs->procedures)
        PS_Ref_Item(p);
    PS_Ref_Item(gs->currentFont);
    PS_Ref_Item(gs->dashArray);
}

// A state record that takes every field of another (gsave makes one each time): the initial
// state, with its clipping path and procedures, is not made only to be freed again.
PS_Item *bareState(PS_Environment *env)
{
    PS_Item *copy = PS_Create_Save_Item(env);
    if (!copy)
        return nullptr;
    PS_Alloc(env, int32_t(sizeof(PS_GState)), &copy->value.gstate);
    if (!copy->value.gstate)
        PS_Free_Item(env, &copy);
    return copy;
}

PS_Item *copyState(PS_Environment *env, PS_Item *item)
{
    const PS_GState *from = item->value.gstate;
    // A save item without a state yields one whose state has its paths, procedures, dash array and
    // font removed.
    if (!from) {
        PS_Item *copy = PS_Create_GState_Item(env);
        if (!copy)
            return nullptr;
        PS_GState *to = copy->value.gstate;
        // The new state's own initial items go: a state of nothing, as its source.
        PS_Free_Path(env, &to->clipPath);
        PS_Free_Path(env, &to->path);
        for (PS_Item *&p : to->procedures)
            PS_Release_Item(env, &p);
        PS_Release_Item(env, &to->dashArray);
        PS_Release_Item(env, &to->currentFont);
        PS_Release_Item(env, &to->reservedItem);
        return copy;
    }
    PS_Item *copy = bareState(env);
    if (!copy)
        return nullptr;
    PS_GState *to = copy->value.gstate;
    *to = *from;
    // The assignment above also brought over the source's path pointers; these are replaced below
    // by copies, not counted.
    refStateItems(to);
    // The reserved reference belongs to the font code, which is not carried into copies.
    to->reservedItem = nullptr;
    to->path = PS_Copy_Path(env, from->path);
    // Both pointers still lead into the source's path here. They are found again by walking the
    // new chain, since appending through the old ones would alter the source.
    to->currentSubpath = nullptr;
    to->lastSegment = nullptr;
    for (PS_Subpath *s = to->path; s; s = s->next)
        to->currentSubpath = s;
    if (to->currentSubpath)
        for (PS_Segment *g = to->currentSubpath->segments; g; g = g->next)
            to->lastSegment = g;
    // Reached with an empty path, a last subpath without segments, or a path copy that was stopped
    // by the work budget.
    if (!to->lastSegment)
        to->hasCurrentPoint = 0;
    to->clipPath = PS_Copy_Path(env, from->clipPath);
    return copy;
}

PS_Item *copyArrayValue(PS_Environment *env, PS_Item *item, bool recursive)
{
    const int32_t n = PS_Array_Length(item);
    PS_Item *copy = PS_Create_Array_Item(env, n);
    if (!copy)
        return nullptr;
    // Elements are numbered from 1. Null elements are not put, and an element that cannot be
    // copied is shared with the source instead of being lost.
    for (int32_t k = 1; k <= n; ++k) {
        PS_Item *e = PS_Array_Element(item, k);
        if (recursive && e) {
            PS_Item *c = PS_Copy_Item_Recursive(env, e);
            PS_Array_Put(env, copy, k, c ? c : e);
        } else if (e) {
            PS_Array_Put(env, copy, k, e);
        }
    }
    return copy;
}

PS_Item *copyDictValue(PS_Environment *env, PS_Item *item, bool recursive)
{
    const PS_Dict *d = item->value.dict;
    if (!d)
        return nullptr;
    // The capacity must equal the source's because entries are copied slot for slot without
    // hashing again. A hash of 17 starts at slot 7 in a table of 10 but at slot 17 in one of 20,
    // so another size would put keys where probes miss them.
    PS_Item *copy = PS_Create_Dict_Item(env, d->capacity);
    if (!copy || !copy->value.dict)
        return copy;
    PS_Dict *t = copy->value.dict;
    t->used = d->used;
    for (int32_t i = 0; i < d->capacity && i < t->capacity; ++i) {
        // A null key marks an empty slot; it stays empty in the copy, so probe runs end at the
        // same places.
        if (!d->keys[i])
            continue;
        PS_Item *k = d->keys[i], *v = d->values[i];
        if (recursive) {
            // A copied key has the same key text and so the same hash, which keeps its slot valid.
            // If a copy fails, the original key or value is shared.
            PS_Item *kc = PS_Copy_Item_Recursive(env, k);
            PS_Item *vc = v ? PS_Copy_Item_Recursive(env, v) : nullptr;
            k = kc ? kc : k;
            v = vc ? vc : v;
        }
        t->keys[i] = k;
        t->values[i] = v;
        // The table holds its own reference to each key and value, as with entries made by
        // PS_Dict_Put.
        PS_Ref_Item(k);
        PS_Ref_Item(v);
    }
    return copy;
}

PS_Item *copyWithValue(PS_Environment *env, PS_Item *item, bool recursive)
{
    if (!item)
        return nullptr;
    switch (item->type) {
    case PS_TYPE_ARRAY:
        return finish(copyArrayValue(env, item, recursive), item);
    case PS_TYPE_STRING:
        return finish(PS_Create_String_Item(env, PS_String_Text(item)), item);
    case PS_TYPE_DICT:
        return finish(copyDictValue(env, item, recursive), item);
    case PS_TYPE_FILE:
        // Inside a nested copy a file is shared, so one file element does not spoil the copy of
        // its container; asked for directly with a new value, it is refused with null. Stacks are
        // treated the same way.
        if (recursive)
            return PS_Copy_Item(env, item);
        std::printf("(PS_Copy) PS_Copy_Item_incl_Value) PS_Type_File nicht unterstützt\n");
        return nullptr;
    case PS_TYPE_STACK:
        if (recursive)
            return PS_Copy_Item(env, item);
        std::printf("(PS_Copy) PS_Copy_Item_incl_Value) PS_Type_Stack nicht unterstützt\n");
        return nullptr;
    default:
        return PS_Copy_Item(env, item);
    }
}

} // namespace

PS_Item *PS_Copy_Item(PS_Environment *env, PS_Item *item)
{
    if (!item)
        return nullptr;
    switch (item->type) {
    case PS_TYPE_INTEGER:
        return finish(PS_Create_Integer_Item(env, item->value.integer), item);
    case PS_TYPE_REAL:
        return finish(PS_Create_Real_Item(env, item->value.real), item);
    case PS_TYPE_BOOLEAN:
        return finish(PS_Create_Boolean_Item(env, item->value.boolean != 0), item);
    case PS_TYPE_ARRAY: {
        // The new item covers the same window as the source: one that starts at 3 with length 4
        // gives another with start 3 and length 4.
        PS_Item *c = PS_Create_Subarray_Item(env, item, PS_Array_Start(item), PS_Array_Length(item));
        return finish(c, item);
    }
    case PS_TYPE_STRING: {
        PS_Item *c = PS_Create_Substring_Item(env, item, PS_String_Start(item), PS_String_Length(item));
        return finish(c, item);
    }
    case PS_TYPE_NAME:
        return finish(PS_Create_Name_Item(env, item->value.name ? *item->value.name : PS_String()), item);
    case PS_TYPE_DICT:
        return finish(PS_Share_Dict_Item(env, item), item);
    case PS_TYPE_OpCode: {
        PS_Item *c = PS_Create_Operator_Item(env, item->value.opcode);
        if (c)
            c->function = item->function;
        return finish(c, item);
    }
    case PS_TYPE_FILE:
    case PS_TYPE_STACK:
        // The very same item comes back, with no reference added, so a caller must not assume that
        // the result is distinct from its argument.
        return item;
    case PS_TYPE_MARK:
        return finish(PS_Create_Mark_Item(env), item);
    case PS_TYPE_NULL:
        return finish(PS_Create_Null_Item(env), item);
    case PS_TYPE_SAVE:
        return finish(copyState(env, item), item);
    default:
        return nullptr;
    }
}

PS_Item *PS_Copy_Item_incl_Value(PS_Environment *env, PS_Item *item)
{
    return copyWithValue(env, item, false);
}

PS_Item *PS_Copy_Item_Recursive(PS_Environment *env, PS_Item *item)
{
    return copyWithValue(env, item, true);
}

void PS_Copy_GState_Body(PS_Environment *env, PS_Item *source, PS_Item *target)
{
    // Anything but two save items that both have a state leaves the target untouched.
    if (!source || !target || source->type != PS_TYPE_SAVE || target->type != PS_TYPE_SAVE ||
        !source->value.gstate || !target->value.gstate)
        return;
    PS_Settle_CTM(source->value.gstate);
    PS_GState *to = target->value.gstate;
    // What the target holds is given up before the assignment overwrites the pointers; afterwards
    // nothing would lead to it.
    for (PS_Item *&p : to->procedures)
        PS_Release_Item(env, &p);
    PS_Release_Item(env, &to->currentFont);
    PS_Release_Item(env, &to->dashArray);
    PS_Release_Item(env, &to->reservedItem);
    PS_Free_Path(env, &to->path);
    PS_Free_Path(env, &to->clipPath);
    *to = *source->value.gstate;
    refStateItems(to);
    to->reservedItem = nullptr;
    // The assigned path pointers belong to the source. Left in place, both states would own one
    // chain and free it twice.
    to->path = nullptr;
    to->currentSubpath = nullptr;
    to->lastSegment = nullptr;
    to->clipPath = nullptr;
    // Without a path there is nothing a current point could extend.
    to->hasCurrentPoint = 0;
}

PS_Subpath *PS_Copy_Path(PS_Environment *env, const PS_Subpath *path)
{
    // The clip path grows with every clip, and gsave copies it whole: a loop of both would
    // otherwise copy ever longer paths within one step each. The work is counted first, and a
    // run that it ends copies nothing more.
    if (env && env->stepHook) {
        // Only segments are counted, at 16 units each: a path of 100 segments is charged 1600
        // before any is copied. If the charge halts the run, the result is null, which callers see
        // as an empty path.
        int64_t records = 0;
        for (const PS_Subpath *s = path; s; s = s->next)
            for (const PS_Segment *g = s->segments; g; g = g->next)
                ++records;
        // Each record copied is an allocation: one step apiece.
        PS_Charge_Work(env, records * 16);
        if (env->halted)
            return nullptr;
    }
    PS_Subpath *head = nullptr;
    PS_Subpath *tail = nullptr;
    for (const PS_Subpath *s = path; s; s = s->next) {
        // Appended behind the last copy, not after a walk from the head.
        PS_Subpath *n = PS_New_Subpath(env, tail ? &tail : &head);
        // A failed allocation ends the copy early, and the subpaths finished so far are still
        // returned.
        if (!n)
            break;
        tail = n;
        n->width = s->width;
        n->flag = s->flag;
        PS_Segment *last = nullptr;
        for (const PS_Segment *g = s->segments; g; g = g->next) {
            // The first segment is hung on the subpath itself, later ones behind the last copy. A
            // segment that yields no copy is skipped and the next one joins at the same place.
            PS_Segment *c = PS_Copy_Segment(env, last ? &last : &n->segments, g);
            if (c)
                last = c;
        }
    }
    return head;
}

// Rebuilds the segment through the add function of its kind, which appends it to the chain, so
// only the union fields valid for that kind are read. A closepath keeps its end point in the line
// fields.
PS_Segment *PS_Copy_Segment(PS_Environment *env, PS_Segment **chain, const PS_Segment *g)
{
    if (!g)
        return nullptr;
    switch (g->kind) {
    case PS_SEG_ARC:
        return PS_Add_Arc_Segment(env, chain, g->x, g->y, g->arc.Xa, g->arc.Ya, g->arc.R1, g->arc.R2, g->arc.R3,
                                  g->arc.R4, g->arc.P1, g->arc.P2, g->arc.O);
    case PS_SEG_MOVETO:
        return PS_Add_Moveto_Segment(env, chain, g->x, g->y);
    case PS_SEG_LINETO:
        return PS_Add_Line_Segment(env, chain, g->x, g->y, g->line.ex, g->line.ey);
    case PS_SEG_CLOSEPATH:
        return PS_Add_Closepath_Segment(env, chain, g->x, g->y, g->line.ex, g->line.ey);
    case PS_SEG_CURVETO:
        return PS_Add_Curve_Segment(env, chain, g->x, g->y, g->curve.x1, g->curve.y1, g->curve.x2, g->curve.y2,
                                    g->curve.x3, g->curve.y3);
    default:
        std::printf(" Fehler PS_Segment Copy \n");
        return nullptr;
    }
}
