/*
 * Writes interpreter values, paths and contour counts to standard output for diagnosis.
 * PS_Dump_Item prints a header for one item and branches on its type to the dumps for strings,
 * arrays, dictionaries and stacks. These containers pass their elements to PS_Print_Item, which
 * does nothing, so a dump stops after one level and ends even for an array that holds itself.
 * PS_Dump_Environment sends the environment's main items through the same route. The statistics
 * take a separate path: counts are made per contour, summed over the contour tree, and printed for
 * each captured Signet.
 */
#include "psdump.h"

#include "psfile.h"
#include "psopcodes.h"
#include "tgfservices.h"

#include <cmath>
#include <iomanip>
#include <iostream>

namespace {

// Flushes with each line, so what was printed is already out if the program stops right
// afterwards.
void endLine()
{
    std::cout << '\n' << std::flush;
}

// The names of the type codes, by the bit each code sets.
const char *const kTypeCodeNames[14] = {"PS_TYPE_INTEGER", "PS_TYPE_REAL",  "PS_TYPE_BOOLEAN", "PS_TYPE_ARRAY",
                                        "PS_TYPE_STRING",  "PS_TYPE_NAME",  "PS_TYPE_DICT",    "PS_TYPE_OpCode",
                                        "PS_TYPE_FILE",    "PS_TYPE_MARK",  "PS_TYPE_NULL",    "PS_TYPE_SAVE",
                                        "PS_TYPE_STACK",   "PS_TYPE_PROC"};

const char *typeName(uint16_t type)
{
    // Turns a single-bit code into its index: 8 gives log2 3 and so PS_TYPE_ARRAY. Code 0 is
    // treated as 1 to keep the logarithm finite, and therefore prints as PS_TYPE_INTEGER.
    const int i = int(std::lround(std::log2(double(type ? type : 1))));
    return i >= 0 && i < 14 ? kTypeCodeNames[i] : "";
}

void statisticsBlock(const TGF_Signet *signet)
{
    int32_t n[7];
    // The order is that of the parameters: all, inner, outer, points, corners, curves, tangents.
    // The inner count n[1] is not printed; it equals n[0] minus n[2].
    TGF_Signet_Statistics(signet, n[0], n[1], n[2], n[3], n[4], n[5], n[6]);
    std::cout << '\n' << "Statistik : " << '\n';
    std::cout << "Anzahl Konturen        : " << n[0] << '\n';
    std::cout << "Anzahl äußere          : " << n[2] << '\n';
    std::cout << "Anzahl Punkte          : " << n[3] << '\n';
    std::cout << "Anzahl Eckpunkte       : " << n[4] << '\n';
    std::cout << "Anzahl Kurvenpunkte    : " << n[5] << '\n';
    std::cout << "Anzahl Tangentenpunkte : " << n[6] << '\n' << std::flush;
}

} // namespace

// With this empty body the dumps that call it show slot numbers but no contents. Giving it a body
// that calls PS_Dump_Item would make them recursive, without a guard against cycles.
void PS_Print_Item(PS_Item *, int) {}

void PS_Dump_Dict(PS_Item *dict, int width)
{
    if (!dict || dict->type != PS_TYPE_DICT || !dict->value.dict)
        return;
    const PS_Dict *d = dict->value.dict;
    // Runs over the slots of the table, so the printed number is a slot index, and gaps between
    // numbers are empty slots.
    for (int32_t i = 0; i < d->capacity; ++i) {
        if (!d->keys[i])
            continue;
        std::cout << std::setw(width) << i;
        PS_Print_Item(d->keys[i], width + 1);
        // A width set with setw holds for one output only, so it is set again for the value's
        // column.
        std::cout << std::setw(width) << ' ';
        PS_Print_Item(d->values[i], width + 1);
    }
}

void PS_Dump_Stack(PS_Item *stack, int width)
{
    if (!stack || stack->type != PS_TYPE_STACK || !stack->value.stack)
        return;
    const PS_Stack *s = stack->value.stack;
    // Goes by capacity rather than by the stack's height, so an item still standing in a slot
    // above the top would be shown too.
    for (int32_t i = 0; i < s->capacity; ++i) {
        if (!s->slots[i])
            continue;
        std::cout << std::setw(width) << i;
        PS_Print_Item(s->slots[i], width + 5);
    }
}

void PS_Dump_Array(PS_Item *array, int width)
{
    // The type is not tested here, unlike in the dictionary and stack dumps: the caller must pass
    // an array item, as PS_Dump_Item and bind do.
    if (!array || !array->value.array)
        return;
    // The address is that of the item, not of the body it shares with other intervals.
    std::cout << std::setw(width) << "(Addr :" << static_cast<const void *>(array);
    endLine();
    for (int32_t k = 1; k <= PS_Array_Length(array); ++k) {
        std::cout << std::setw(width) << k;
        PS_Print_Item(PS_Array_Element(array, k), width);
    }
}

void PS_Dump_String_Item(PS_Item *string)
{
    if (!string || !string->value.string || !string->value.string->body)
        return;
    const PS_String_Body *body = string->value.string->body;
    // The second number counts the references to the body, which several string items can share;
    // those to the item itself are in the header of PS_Dump_Item.
    std::cout << " (" << PS_String_Length(string) << "," << body->refs << ") ";
    if (!body->text.isEmpty())
        PS_Dump_String(PS_String_Text(string));
    else
        std::cout << " <NIL>";
    endLine();
}

// The caller keeps the column between calls. The character that would be the 81st on a line starts
// a new one and becomes its column 1.
void PS_Dump_Char(char c, int &column)
{
    if (++column > 80) {
        endLine();
        column = 1;
    }
    std::cout << c;
}

void PS_Dump_String(const PS_String &text)
{
    if (text.isEmpty()) {
        std::cout << "Länge 0 --> NIL";
        endLine();
        return;
    }
    int32_t n = text.length();
    const char *p = text.data();
    // Trailing blanks and zero bytes are cut off, so a text made only of them prints nothing,
    // while an empty text gets the message above.
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0))
        --n;
    // Counts 15 columns as already used, which leaves 65 characters for the first line and 80 for
    // each later one.
    int column = 15;
    for (int32_t i = 0; i < n; ++i) {
        const char c = p[i];
        if (c >= 32 && c <= 126) {
            PS_Dump_Char(c, column);
        } else {
            // Other bytes appear as signed decimal codes: a line feed as <10>, byte 0xFC as <-4>.
            // They go out character by character, so a code can be split over two lines.
            const std::string code = "<" + std::to_string(int(static_cast<signed char>(c))) + ">";
            for (char d : code)
                PS_Dump_Char(d, column);
        }
    }
}

void PS_Dump_Path(const PS_Subpath *path)
{
    for (const PS_Subpath *s = path; s; s = s->next) {
        for (const PS_Segment *g = s->segments; g; g = g->next) {
            switch (g->kind) {
            case PS_SEG_MOVETO:
                std::cout << "moveto      " << ' ' << g->x << ' ' << g->y;
                break;
            case PS_SEG_LINETO:
                std::cout << "lineto      " << ' ' << g->line.ex << ' ' << g->line.ey;
                break;
            case PS_SEG_CURVETO:
                std::cout << "curveto     " << ' ' << g->x << ' ' << g->y << ' ' << g->curve.x1 << ' '
                          << g->curve.y1 << ' ' << g->curve.x2 << ' ' << g->curve.y2 << ' ' << g->curve.x3 << ' '
                          << g->curve.y3;
                break;
            case PS_SEG_CLOSEPATH:
                std::cout << "closepath";
                break;
            case PS_SEG_ARC:
                std::cout << "arc         " << " Xa " << g->arc.Xa << " Ya " << g->arc.Ya << " R1 " << g->arc.R1
                          << " R2 " << g->arc.R2 << " R3 " << g->arc.R3 << " R4 " << g->arc.R4 << " P1 "
                          << g->arc.P1 << " P2 " << g->arc.P2 << " O  " << (g->arc.O ? " TRUE" : "FALSE");
                break;
            default:
                // Inside the switch this continues the segment loop, so an unknown kind prints
                // nothing, not even an empty line.
                continue;
            }
            endLine();
        }
    }
}

void PS_Dump_Item(PS_Item *item, int width)
{
    if (!item) {
        std::cout << "<NIL>";
        endLine();
        return;
    }
    static const char *const access[] = {"u,", "r,", "e,", "n,"};
    // A literal integer 5 with unlimited access and one reference prints as
    // [L,u,1](PS_TYPE_INTEGER)5. An access value outside 0 to 3 is shown as u.
    std::cout << std::setw(width) << "[" << (item->executable == 1 ? "E," : "L,")
              << access[item->access >= 0 && item->access < 4 ? item->access : 0] << PS_Item_Refs(item) << "]"
              << "(" << typeName(item->type) << ")";
    switch (item->type) {
    case PS_TYPE_INTEGER:
        std::cout << item->value.integer;
        break;
    case PS_TYPE_REAL:
        std::cout << item->value.real;
        break;
    case PS_TYPE_BOOLEAN:
        std::cout << (item->value.boolean ? " TRUE" : "FALSE");
        break;
    case PS_TYPE_STRING:
        PS_Dump_String_Item(item);
        break;
    case PS_TYPE_NAME:
        if (item->value.name)
            PS_Dump_String(*item->value.name);
        break;
    case PS_TYPE_FILE:
        if (PS_File_Record *r = PS_File_Of(item))
            PS_Dump_String(r->fileName);
        break;
    case PS_TYPE_ARRAY:
        PS_Dump_Array(item, width + 1);
        break;
    case PS_TYPE_DICT:
        PS_Dump_Dict(item, width + 1);
        break;
    case PS_TYPE_OpCode:
        std::cout << PS_Opcode_Code_Name(item->value.opcode);
        break;
    case PS_TYPE_STACK:
        // Ends the header line first, so that the stack's entries start on a line of their own.
        endLine();
        PS_Dump_Stack(item, width + 1);
        break;
    case PS_TYPE_NULL:
        std::cout << "<NULL>";
        break;
    case PS_TYPE_MARK:
        std::cout << "<MARK>";
        break;
    case PS_TYPE_PROC:
        std::cout << "<PROC>";
        break;
    // Graphics states carry this type as well, so the environment's current graphics state also
    // prints as this tag.
    case PS_TYPE_SAVE:
        std::cout << "<SAVE>";
        break;
    default:
        break;
    }
    endLine();
}

void PS_Dump_Environment(PS_Environment *env)
{
    if (!env) {
        std::cout << "Environment ist NIL NIL NIL NIL !!!!!!!";
        endLine();
        return;
    }
    const struct {
        const char *title;
        PS_Item *item;
    } sections[] = {{" Dump Error_Dict ", env->errordict},
                    {" Dump System_Dict ", env->systemdict},
                    {" Dump User_Dict ", env->userdict},
                    {" Dump Font_Dict ", env->FontDirectory},
                    {" Dump Procset_Dict ", env->procsetdict},
                    {" Dump Procset_Loaded_Dict ", env->loadedResources},
                    {" Dump Oper_Stack ", env->operandStack},
                    {" Dump Type1_BuildChar_Oper_Stack ", env->charstringStack},
                    {" Dump Dict_Stack ", env->dictStack},
                    {" Dump Exec_Stack ", env->execStack},
                    {" Dump Graphic_Stack ", env->gstateStack},
                    {" Dump PS_GState ", env->currentGState}};
    const char *dashes = " -------------------------------------------------------------";
    for (const auto &s : sections) {
        std::cout << dashes << '\n' << s.title << '\n' << dashes << '\n';
        // A field that is null needs no test here, since PS_Dump_Item prints <NIL> for it.
        PS_Dump_Item(s.item, 0);
        std::cout << dashes << "\n\n\n" << std::flush;
    }
}

void TGF_Contour_Statistics(const TGF_Contour *c, int32_t &points, int32_t &corners, int32_t &curves,
                            int32_t &tangents)
{
    points = corners = curves = tangents = 0;
    if (!c)
        return;
    // A point whose type is none of the three counts in points only. Point data that is null, like
    // a kind not handled here, leaves all four counts at zero.
    if (c->kind == TGF_KIND_POINTS && c->data) {
        const TGF_Point *p = static_cast<const TGF_Point *>(c->data);
        points = c->N;
        for (int32_t i = 0; i < c->N; ++i) {
            corners += p[i].type == TGF_POINT_CORNER;
            curves += p[i].type == TGF_POINT_CURVE;
            tangents += p[i].type == TGF_POINT_TANGENT;
        }
    } else if (c->kind == TGF_KIND_POLYGON) {
        points = corners = c->N;
    } else if (c->kind == TGF_KIND_BSPLINE) {
        for (const auto *s = static_cast<const TGF_BSpline_Segment *>(c->data); s; s = s->next) {
            points += s->n;
            // Counts the places where the knot value changes, so a repeated knot counts once. With
            // k 4, n 5 and knots 0 0 0 0 1 2 2 2 2, the steps at index 4 and 5 give 2. The value k
            // must be at least 1, because the knot before it is read.
            for (int32_t i = s->k; i <= s->n && s->knots; ++i)
                corners += s->knots[i] != s->knots[i - 1];
        }
    }
}

// Adds to the counters without clearing them, so the caller must set them to zero first. Each
// level down flips outer: a contour with a hole that contains an island gives 3 contours, 2 outer
// and 1 inner.
void TGF_Tree_Statistics(const TGF_Contour *contours, bool outer, int32_t &count, int32_t &inner, int32_t &outers,
                         int32_t &points, int32_t &corners, int32_t &curves, int32_t &tangents)
{
    for (const TGF_Contour *c = contours; c; c = c->next) {
        int32_t p, k, u, t;
        TGF_Contour_Statistics(c, p, k, u, t);
        ++count;
        ++(outer ? outers : inner);
        points += p, corners += k, curves += u, tangents += t;
        TGF_Tree_Statistics(c->children, !outer, count, inner, outers, points, corners, curves, tangents);
    }
}

void TGF_Signet_Statistics(const TGF_Signet *signet, int32_t &count, int32_t &inner, int32_t &outers,
                           int32_t &points, int32_t &corners, int32_t &curves, int32_t &tangents)
{
    count = inner = outers = points = corners = curves = tangents = 0;
    if (signet)
        TGF_Tree_Statistics(signet->contours, true, count, inner, outers, points, corners, curves, tangents);
}

int PS_Print_Statistics(PS_Environment *env)
{
    // A null environment is allowed: PS_Current_GState returns null for it, and the tests below
    // skip the rest.
    if (PS_GState *gs = PS_Current_GState(env))
        PS_Dump_Path(gs->path);
    for (const TGF_Signet_Node *n = env ? env->capturedSignets : nullptr; n; n = n->next)
        statisticsBlock(n->signet);
    if (env && env->captureSignet)
        statisticsBlock(env->captureSignet);
    return 0;
}

int PS_Memory_Report(bool flag)
{
    if (flag)
        VM_Report();
    return 0;
}
