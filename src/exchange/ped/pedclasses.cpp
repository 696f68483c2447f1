/*
 * Finds the glyph classes among parsed statements, expands them to single glyphs and writes them
 * back as text. An element is held as a PedGlyphRef in one of three forms: a class (first is -1,
 * its id in last), a single glyph (last is -1) or a range (both set), with isCid telling numbers
 * from string ids. The expanders call each other down through nested classes and hand the glyphs
 * to a callback, whose non-zero result stops the walk and comes back raised by PED_CALLBACK_BASE.
 * The collecting functions build lists that the caller releases with the matching free function.
 */
#include "pedclasses.h"

#include "sidtable.h"
#include "zovalloc.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int typeAt(const PedStatementList *l, int index)
{
    const PedStatement *s = pedStatementAt(l, index);
    return s ? s->type : PED_NONE;
}

int refPush(void *out, const PedGlyphRef *ref)
{
    auto *list = static_cast<PedGlyphRefList *>(out);
    auto *grown = static_cast<PedGlyphRef *>(std::realloc(list->items, (list->count + 1) * sizeof(PedGlyphRef)));
    if (!grown)
        return 1;
    list->items = grown;
    list->items[list->count++] = *ref;
    return 0;
}

// The class assignment (or any statement) that defines a class id.
int findClass(const PedStatementList *statements, PedIndexSource *source, int32_t classId)
{
    // Without a valid source all statements are searched. The first match in the order of the
    // search wins, so a second definition of the same id is not reached.
    const bool listed = pedIndexSourceValid(source);
    const int n = listed ? source->count(source->owner) : int(pedStatementCount(statements));
    for (int p = 0; p < n; ++p) {
        const int index = listed ? source->at(source->owner, p) : p;
        const PedStatement *s = pedStatementAt(statements, index);
        if (s && s->sid == classId && (s->type == PED_CLASS_ASSIGN || s->type == PED_MARK_STATEMENT))
            return index;
    }
    return -1;
}

// A missing callback accepts every glyph, which lets pedCheckGlyphRef run an expansion just for
// its status. A result of 1 is returned as 1 + PED_CALLBACK_BASE, the value pedGlyphIndexInClass
// looks for.
int callBack(PedGlyphCallback callback, void *argument, int32_t glyph)
{
    const int r = callback ? callback(argument, glyph) : 0;
    return r ? r + PED_CALLBACK_BASE : 0;
}

enum Kind { DIGIT, UPPER, LOWER, OTHER };
Kind kindOf(char c)
{
    if (c >= '0' && c <= '9')
        return DIGIT;
    if (c >= 'A' && c <= 'Z')
        return UPPER;
    if (c >= 'a' && c <= 'z')
        return LOWER;
    return OTHER;
}

bool append(PedTextBuffer *buffer, const char *text) { return pedTextBufferAppend(buffer, text) != nullptr; }

} // namespace

bool pedStatementGlyphRef(PedGlyphRef *ref, const PedStatementList *statements, int index)
{
    const PedStatement *s = pedStatementAt(statements, index);
    if (!ref || !s)
        return false;
    switch (s->type) {
    case PED_CLASS_ASSIGN:
    case PED_CLASS_REFERENCE:
        *ref = {0, -1, s->sid};
        return true;
    case PED_GLYPH:
        *ref = s->sid == -1 ? PedGlyphRef{1, s->value, -1} : PedGlyphRef{0, s->sid, -1};
        return true;
    case PED_RANGE: {
        // The range statement stands between its two bounds, so both come from its neighbours, and
        // the left one decides isCid.
        const PedStatement *a = pedStatementAt(statements, index - 1), *b = pedStatementAt(statements, index + 1);
        if (!a || !b)
            return false;
        *ref = {a->sid == -1 ? 1 : 0, a->sid == -1 ? a->value : a->sid, b->sid == -1 ? b->value : b->sid};
        return true;
    }
    default:
        return false;
    }
}

// Picks the statements that stand for one element. For a range from a to b the list holds glyph,
// range, glyph: the range is taken and both glyphs are passed over, as they would otherwise be
// delivered twice.
bool pedClassElementFilter(const PedStatementList *statements, const void *, int index)
{
    switch (typeAt(statements, index)) {
    case PED_CLASS_REFERENCE:
        return true;
    case PED_RANGE:
        return typeAt(statements, index - 1) == PED_GLYPH && typeAt(statements, index + 1) == PED_GLYPH;
    case PED_GLYPH:
        return typeAt(statements, index - 1) != PED_RANGE && typeAt(statements, index + 1) != PED_RANGE;
    default:
        return false;
    }
}

bool pedClassAssignFilter(const PedStatementList *statements, const void *, int index)
{
    return typeAt(statements, index) == PED_CLASS_ASSIGN;
}

int pedCollectClassRefs(const PedStatementList *statements, int index, void *out, PedGlyphRefCallback callback)
{
    if (!statements || !out || !callback || !pedStatementAt(statements, index))
        return 0;
    // Parts come before their construct, so the walk runs from the first part up to index. index
    // itself is included, which yields the element when it is a lone glyph or class reference; an
    // assignment fails the filter and does not list itself.
    for (int i = pedFirstPart(statements, index); i <= index; ++i) {
        PedGlyphRef ref;
        if (!pedClassElementFilter(statements, nullptr, i) || !pedStatementGlyphRef(&ref, statements, i))
            continue;
        if (const int r = callback(out, &ref))
            return r + PED_CALLBACK_BASE;
    }
    return 0;
}

// Status 2 means no place for the result, 1 no memory for the list; a failed push comes back as a
// callback status. On failure *list is null, on success the caller owns it, even when it has no
// elements.
int pedClassRefs(const PedStatementList *statements, int index, PedGlyphRefList **list)
{
    if (!list)
        return 2;
    *list = static_cast<PedGlyphRefList *>(std::calloc(1, sizeof(PedGlyphRefList)));
    if (!*list)
        return 1;
    const int status = pedCollectClassRefs(statements, index, *list, refPush);
    if (status)
        pedGlyphRefListFree(list);
    return status;
}

void pedGlyphRefListFree(PedGlyphRefList **list)
{
    if (!list || !*list)
        return;
    std::free((*list)->items);
    std::free(*list);
    *list = nullptr;
}

// Without sids the bounds are plain numbers. With sids they are names of equal length that differ
// in one letter or within a run of up to three digits, everything around it being the same.
int pedExpandRange(SidTable *sids, int32_t first, int32_t last, void *argument, PedGlyphCallback callback)
{
    if (!sids) {
        if (last < first)
            return PED_CLASS_BAD_RANGE;
        // A 64-bit counter can pass last even when last is the largest int32_t; a 32-bit one would
        // overflow.
        for (int64_t g = first; g <= last; ++g)
            if (const int r = callBack(callback, argument, int32_t(g)))
                return r;
        return 0;
    }
    const std::string s0 = SidTableGetString(sids, uint32_t(first)), e = SidTableGetString(sids, uint32_t(last));
    if (s0.size() != e.size() || s0 == e)
        return PED_CLASS_BAD_RANGE;
    size_t j = 0;
    // This ends inside the strings, since they have equal length but are not equal.
    while (s0[j] == e[j])
        ++j;
    size_t i = j + 1;
    while (i < s0.size() && s0[i] != e[i])
        ++i;
    // The stretch from j up to i differs and the rest must match: a08.alt and a11.alt give j = 1
    // and i = 3 with the common tail .alt.
    if (s0.compare(i, std::string::npos, e, i, std::string::npos) != 0 || i - j >= 4)
        return PED_CLASS_BAD_RANGE;
    if (i - j == 1) {
        const Kind k = kindOf(s0[j]);
        if (k == OTHER || kindOf(e[j]) != k)
            return PED_CLASS_BAD_RANGE;
    } else {
        for (size_t p = j; p < i; ++p)
            if (kindOf(s0[p]) != DIGIT || kindOf(e[p]) != DIGIT)
                return PED_CLASS_BAD_RANGE;
    }
    std::string copy = s0;
    const auto emit = [&]() {
        const uint32_t sid = SidTableGetSid(sids, copy.c_str());
        if (sid == SID_NONE)
            return int(PED_CLASS_NO_MEMORY);
        return callBack(callback, argument, int32_t(sid));
    };
    // The run is widened to the whole number around it. For x109 to x119 only the middle digit
    // differs; stepping that alone would give x109 and x119, while the full run 109 to 119 gives
    // eleven names. Widening can reach four digits, which is then refused, as for g1995 to g1996.
    if (kindOf(copy[j]) == DIGIT) {
        while (j > 0 && kindOf(copy[j - 1]) == DIGIT)
            --j;
        while (i < copy.size() && kindOf(copy[i]) == DIGIT)
            ++i;
        if (i - j >= 4)
            return PED_CLASS_BAD_RANGE;
        const std::string from = copy.substr(j, i - j), to = e.substr(j, i - j);
        if (from > to)
            return PED_CLASS_BAD_RANGE;
        for (;;) {
            if (const int r = emit())
                return r;
            // The end is tested after the name is emitted, so the upper bound is included and
            // never stepped past.
            if (copy.compare(j, i - j, to) == 0)
                return 0;
            // Count up as a fixed-width decimal number, the carry staying inside the run.
            for (size_t p = i; p-- > j;) {
                // From 09 the last digit turns to 0 and the carry raises the first to 1, giving
                // 10.
                if (copy[p] < '9') {
                    ++copy[p];
                    break;
                }
                copy[p] = '0';
            }
        }
    }
    while (copy[j] <= e[j]) {
        if (const int r = emit())
            return r;
        ++copy[j];
    }
    return 0;
}

int pedExpandGlyphRef(const PedStatementList *statements, PedIndexSource *source, SidTable *sids,
                      const PedGlyphRef *ref, void *argument, PedGlyphCallback callback, int depth)
{
    if (!ref)
        return 0;
    if (ref->first == -1)
        return pedExpandClass(statements, source, sids, ref->last, argument, callback, depth);
    if (ref->last == -1)
        return callBack(callback, argument, ref->first);
    // Null in place of the table switches pedExpandRange to counting numbers.
    return pedExpandRange(ref->isCid ? nullptr : sids, ref->first, ref->last, argument, callback);
}

int pedExpandClass(const PedStatementList *statements, PedIndexSource *source, SidTable *sids, int32_t classId,
                   void *argument, PedGlyphCallback callback, int depth)
{
    // The limit ends a class that refers to itself, directly or through others, which would
    // otherwise recurse without end.
    if (depth > PED_CLASS_MAX_DEPTH)
        return PED_CLASS_TOO_DEEP;
    const int index = findClass(statements, source, classId);
    if (index < 0)
        return PED_CLASS_UNDEFINED;
    PedGlyphRefList *elements = nullptr;
    int status = pedClassRefs(statements, index, &elements);
    // Testing status first matters: a failed pedClassRefs leaves elements null. The first failing
    // element ends the loop, and its status passes up through the nested levels unchanged.
    for (uint32_t k = 0; !status && k < elements->count; ++k)
        status = pedExpandGlyphRef(statements, source, sids, &elements->items[k], argument, callback, depth + 1);
    pedGlyphRefListFree(&elements);
    return status;
}

int pedExpandClassByName(const PedStatementList *statements, PedIndexSource *source, SidTable *sids,
                         const char *name, void *argument, PedGlyphCallback callback)
{
    const uint32_t sid = name ? SidTableLookupSid(sids, name) : SID_NONE;
    if (sid == SID_NONE)
        return PED_CLASS_UNDEFINED;
    return pedExpandClass(statements, source, sids, int32_t(sid), argument, callback, 0);
}

int pedExpandStatement(const PedStatementList *statements, PedIndexSource *source, SidTable *sids, int index,
                       void *argument, PedGlyphCallback callback)
{
    PedGlyphRef ref;
    if (!pedStatementGlyphRef(&ref, statements, index))
        return 0;
    return pedExpandGlyphRef(statements, source, sids, &ref, argument, callback, 0);
}

// Walks the expansion without delivering glyphs, so an undefined class, a bad range or too deep
// nesting shows up as the status.
int pedCheckGlyphRef(const PedStatementList *statements, PedIndexSource *source, SidTable *sids,
                     const PedGlyphRef *ref)
{
    return pedExpandGlyphRef(statements, source, sids, ref, nullptr, nullptr, 0);
}

namespace {
struct IndexSearch {
    int32_t glyph;
    int count;
};
int countUntil(void *argument, int32_t glyph)
{
    auto *s = static_cast<IndexSearch *>(argument);
    if (glyph == s->glyph)
        return 1;
    ++s->count;
    return 0;
}
} // namespace

// Counts the glyphs delivered before the match: in [a b c] the glyph c comes after two others,
// giving 2. Repeats count too, so b in [a a b] also has index 2. A glyph that is not in the class
// and an undefined class both give -1.
int pedGlyphIndexInClass(const PedStatementList *statements, PedIndexSource *source, SidTable *sids,
                         int32_t classId, int32_t glyph)
{
    IndexSearch s{glyph, 0};
    const int status = pedExpandClass(statements, source, sids, classId, &s, countUntil, 0);
    return status == 1 + PED_CALLBACK_BASE ? s.count : -1;
}

int pedCollectClassDefs(const PedStatementList *statements, PedIndexSource *source, PedClassDefList **list)
{
    if (!list)
        return 2;
    *list = nullptr;
    // A null source means all statements, but one that is given must be valid; findClass instead
    // falls back to all statements.
    if (!statements || (source && !pedIndexSourceValid(source)))
        return 2;
    auto *out = static_cast<PedClassDefList *>(std::calloc(1, sizeof(PedClassDefList)));
    if (!out)
        return 1;
    const bool listed = source != nullptr;
    const int n = listed ? source->count(source->owner) : int(statements->count);
    int status = 0;
    for (int p = 0; p < n && !status; ++p) {
        const int index = listed ? source->at(source->owner, p) : p;
        if (listed && !pedStatementAt(statements, index)) {
            status = 2;
            break;
        }
        if (!pedClassAssignFilter(statements, nullptr, index))
            continue;
        auto *grown = static_cast<PedClassDef *>(std::realloc(out->items, (out->count + 1) * sizeof(PedClassDef)));
        if (!grown) {
            status = 1;
            break;
        }
        out->items = grown;
        // The entry is counted before its elements are collected, so after a failed push
        // pedClassDefListFree also releases the elements gathered so far.
        PedClassDef &def = out->items[out->count++];
        def = {statements->items[index].sid, {0, nullptr}};
        status = pedCollectClassRefs(statements, index, &def.elements, refPush);
    }
    if (status)
        pedClassDefListFree(&out);
    *list = out;
    return status;
}

void pedClassDefListFree(PedClassDefList **list)
{
    if (!list || !*list)
        return;
    // The element lists are embedded in their entries, so just their arrays are freed;
    // pedGlyphRefListFree would also free the list structure.
    for (uint32_t i = 0; i < (*list)->count; ++i)
        std::free((*list)->items[i].elements.items);
    std::free((*list)->items);
    std::free(*list);
    *list = nullptr;
}

int pedWriteGlyphRef(const SidTable *sids, const char *cidFormat, const PedGlyphRef *ref, PedTextBuffer *buffer)
{
    if (!ref || !buffer)
        return 1;
    const auto glyph = [&](int32_t g) {
        if (ref->isCid) {
            char text[32];
            snprintf(text, sizeof text, cidFormat ? cidFormat : "\\%d", g);
            return append(buffer, text);
        }
        return append(buffer, SidTableGetString(sids, uint32_t(g)));
    };
    bool ok;
    if (ref->first == -1)
        ok = append(buffer, SidTableGetString(sids, uint32_t(ref->last)));
    else if (ref->last == -1)
        ok = glyph(ref->first);
    else
        ok = glyph(ref->first) && append(buffer, " - ") && glyph(ref->last);
    return ok ? 0 : 1;
}

int pedWriteClassDef(const SidTable *sids, const char *cidFormat, int cidMode, int32_t classId,
                     const PedGlyphRefList *elements, PedTextBuffer *buffer)
{
    if (!sids || !cidFormat || !elements || !buffer)
        return 2;
    const char *name = SidTableGetString(sids, uint32_t(classId));
    std::string header = std::strcmp(name, ".si.not.defined.") == 0 ? std::string("@UNKNOWN") : std::string(name);
    header += " = [";
    const uint32_t start = pedTextBufferCount(buffer);
    if (!append(buffer, header.c_str()))
        return 1;
    uint32_t lineStart = start;
    // The brackets are not left empty: a class without elements is written with .notdef, or with
    // number 0 in cidMode.
    if (elements->count == 0) {
        char text[32];
        if (cidMode)
            snprintf(text, sizeof text, cidFormat, 0);
        if (!append(buffer, cidMode ? text : ".notdef"))
            return 1;
    }
    for (uint32_t k = 0; k < elements->count; ++k) {
        if (k > 0) {
            // The length is tested before an item is added, so a line may run past 72: at 70
            // characters a ten-character name still follows after a blank, making 81, and the next
            // one goes on a new line.
            const uint32_t length = pedTextBufferCount(buffer) - lineStart;
            if (length > 72) {
                if (!append(buffer, "\n  "))
                    return 1;
                // Going back by 2 counts the indent as part of the new line.
                lineStart = pedTextBufferCount(buffer) - 2;
            } else if (!append(buffer, " ")) {
                return 1;
            }
        }
        if (const int status = pedWriteGlyphRef(sids, cidFormat, &elements->items[k], buffer))
            return status;
    }
    return append(buffer, "];") ? 0 : 1;
}

int pedWriteClassDefs(const SidTable *sids, const char *cidFormat, int cidMode, const PedClassDefList *list,
                      PedTextBuffer *buffer)
{
    if (!sids || !cidFormat || !list || !buffer)
        return 2;
    for (uint32_t i = 0; i < list->count; ++i) {
        // The newline goes between definitions, so the last one ends without it. After a failure
        // the buffer keeps what was written so far.
        if (i > 0 && !append(buffer, "\n"))
            return 1;
        if (const int status = pedWriteClassDef(sids, cidFormat, cidMode, list->items[i].sid,
                                                &list->items[i].elements, buffer))
            return status;
    }
    return 0;
}

PedTextSlice pedInsertionPoint(PedTextBuffer *buffer, const PedStatementList *statements, PedIndexSource *source)
{
    const int32_t first = pedIndexSourceFirst(source);
    const PedStatement *s = pedStatementAt(statements, first);
    // A first statement outside any construct fixes the place: its slice is widened to whole lines
    // and the start taken, so the new text goes in front of that line.
    if (s && pedFindEnclosing(statements, first, nullptr, nullptr, false) < 0) {
        PedTextSlice at{s->pos, s->size, s->pstr};
        pedSliceWidenToLines(&at);
        return {at.pos, 0, at.pstr};
    }
    for (uint32_t i = 0; statements && i < statements->count; ++i) {
        const PedStatement &t = statements->items[i];
        if (t.type == PED_TABLE || t.type == PED_FEATURE || t.type == PED_STANDALONE_LOOKUP
            || t.type == PED_CLASS_ASSIGN || t.type == PED_MARK_STATEMENT) {
            // The first such statement in the text: a construct comes after its parts.
            uint32_t pos = t.pos;
            // For a feature at 10 that holds a class assignment at 40 the assignment is listed
            // first; this search lowers 40 to 10, so nothing is inserted inside the feature.
            // Positions are compared only within the same text.
            for (uint32_t k = i + 1; k < statements->count; ++k) {
                const PedStatement &u = statements->items[k];
                if ((u.type == PED_TABLE || u.type == PED_FEATURE || u.type == PED_STANDALONE_LOOKUP
                     || u.type == PED_CLASS_ASSIGN || u.type == PED_MARK_STATEMENT)
                    && u.pstr == t.pstr && u.pos < pos)
                    pos = u.pos;
            }
            return {pos, 0, t.pstr};
        }
    }
    return {pedTextBufferCount(buffer), 0, buffer};
}

// A class is printed on a line of its own, in the form [ a b-d @X ]; the first one whose list
// cannot be built ends the printing.
void pedPrintClasses(const PedStatementList *statements, const SidTable *sids)
{
    for (uint32_t i = 0; statements && i < statements->count; ++i) {
        if (statements->items[i].type != PED_GLYPH_CLASS)
            continue;
        PedGlyphRefList *elements = nullptr;
        if (pedClassRefs(statements, int(i), &elements) != 0)
            return;
        printf("[ ");
        for (uint32_t k = 0; k < elements->count; ++k) {
            const PedGlyphRef &r = elements->items[k];
            if (r.first != -1 && r.last != -1)
                printf("%s-%s ", SidTableGetString(sids, uint32_t(r.first)), SidTableGetString(sids, uint32_t(r.last)));
            else
                printf("%s ", SidTableGetString(sids, uint32_t(r.first == -1 ? r.last : r.first)));
        }
        printf("]\n");
        pedGlyphRefListFree(&elements);
    }
}
