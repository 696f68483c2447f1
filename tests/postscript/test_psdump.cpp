// The diagnostic dumps of items, texts and Signet statistics, the deep copy of nested values,
// the error reset that starts a debugging session over, and the string discard.
#include "psfixtures.h"
#include "tgffixtures.h"

#include "pscopy.h"
#include "psdump.h"
#include "psoperators.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs the dump while gtest redirects stdout and returns what it printed. Only one stdout capture
// can be active at a time, so a dump passed in must not call this helper itself.
std::string printed(const std::function<void()> &dump)
{
    testing::internal::CaptureStdout();
    dump();
    return testing::internal::GetCapturedStdout();
}

} // namespace

// The bracket holds three attributes: E or L for executable or literal, a letter for the access
// value (u on a fresh item, r for 1, n for 3) and the reference count.
TEST(PsDump, ItemsShowTheirAttributesTypeNameAndValue)
{
    EnvFixture f;
    PS_Environment *env = f.env;
    PS_Item *seven = held(PS_Create_Integer_Item(env, 7));
    seven->executable = 1;
    seven->access = 1;
    // The extra reference makes the dump show a count of 2, where the items left alone show 1. It
    // has to be given back separately at the end.
    PS_Ref_Item(seven);
    PS_Item *half = held(PS_Create_Real_Item(env, 1.5f));
    PS_Item *yes = held(PS_Create_Boolean_Item(env, true));
    PS_Item *no = held(PS_Create_Boolean_Item(env, false));
    PS_Item *name = held(PS_Create_Name_Item(env, PS_String("moveto")));
    PS_Item *text = held(PS_Create_String_Item(env, PS_String("ab  ")));
    PS_Item *null = held(PS_Create_Null_Item(env));
    PS_Item *mark = held(PS_Create_Mark_Item(env));
    PS_Item *locked = held(PS_Create_Integer_Item(env, -3));
    locked->access = 3;
    const struct {
        PS_Item *item;
        int width;
        const char *shown;
    } cases[] = {
        {seven, 3, "  [E,r,2](PS_TYPE_INTEGER)7\n"},
        {seven, 0, "[E,r,2](PS_TYPE_INTEGER)7\n"},
        {half, 0, "[L,u,1](PS_TYPE_REAL)1.5\n"},
        {yes, 0, "[L,u,1](PS_TYPE_BOOLEAN) TRUE\n"},
        {no, 0, "[L,u,1](PS_TYPE_BOOLEAN)FALSE\n"},
        {name, 0, "[L,u,1](PS_TYPE_NAME)moveto\n"},
        // The string's own line: its length, its store's references, the text without blanks.
        {text, 0, "[L,u,1](PS_TYPE_STRING) (4,1) ab\n\n"},
        {null, 0, "[L,u,1](PS_TYPE_NULL)<NULL>\n"},
        {mark, 0, "[L,u,1](PS_TYPE_MARK)<MARK>\n"},
        {locked, 0, "[L,n,1](PS_TYPE_INTEGER)-3\n"},
        {nullptr, 4, "<NIL>\n"},
    };
    // The width places the opening bracket: 3 puts it in the third column, after two blanks, and 0
    // gives no indent. A null item prints its marker unindented even at width 4.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(printed([&] { PS_Dump_Item(c.item, c.width); }), c.shown);
    }
    // The release takes the address of a pointer, so the extra reference goes through a copy and
    // seven itself stays usable for the loop, which releases it a second time.
    PS_Item *second = seven;
    PS_Release_Item(env, &second);
    for (PS_Item *i : {seven, half, yes, no, name, text, null, mark, locked})
        PS_Release_Item(env, &i);
}

// Bytes that don't print appear as their signed decimal value in angle brackets: a tab is <9>, and
// 0xe4 is 228 - 256 = <-28>. A text of blanks alone prints nothing, while one of length 0 prints a
// line of its own.
TEST(PsDump, TextsAreCutAtTheirBlanksAndBrokenAtColumnEighty)
{
    const std::string hundred(100, 'x');
    // The break falls after 65 characters, which leaves 100 - 65 = 35 for the second line. No
    // newline follows the last piece.
    std::string shown100 = std::string(65, 'x') + "\n" + std::string(35, 'x');
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"ab  ", "ab"},
        {std::string("ab\0\0", 4), "ab"},
        {"a\tb", "a<9>b"},
        {"\xe4", "<-28>"},
        {"   ", ""},
        {"", "L\xc3\xa4nge 0 --> NIL\n"},
        {hundred, shown100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        PS_String text;
        // Passing the length carries the zero bytes of the second case into the text; a plain C
        // string would end at the first of them and the cut would go untested.
        text.append(c.text.data(), int32_t(c.text.size()));
        EXPECT_EQ(printed([&] { PS_Dump_String(text); }), c.shown);
    }
}

// A dictionary without entries and a null pointer both give empty output, with no heading and no
// NIL marker.
TEST(PsDump, AnEmptyDictionaryPrintsNothing)
{
    EnvFixture f;
    PS_Item *dict = held(PS_Create_Dict_Item(f.env, 5));
    EXPECT_EQ(printed([&] { PS_Dump_Dict(dict, 4); }), "");
    EXPECT_EQ(printed([&] { PS_Dump_Dict(nullptr, 4); }), "");
    PS_Release_Item(f.env, &dict);
}

// Outer and inner contours alternate by depth; the capture Signet's block is printed in German,
// as the interpreter's other diagnostics are.
TEST(PsDump, SignetStatisticsCountContoursByDepth)
{
    EnvFixture f;
    TGF_Signet *signet = nullptr;
    TGF_Create_Signet(signet, "two rings");
    TGF_Contour *a = square(0, 0, 100, 1), *b = square(200, 0, 100, 2);
    // One child under each top-level square gives two contours at the outer depth and two at the
    // inner.
    a->children = square(10, 10, 20, 3);
    b->children = square(210, 10, 20, 4);
    signet->contours = level({a, b});
    // The seven results are, in order, contours, outer, inner, points, corners, curve points and
    // tangent points. Four squares of five points make 20 points, of which 4 * 4 = 16 are corners.
    int32_t n[7];
    TGF_Signet_Statistics(signet, n[0], n[1], n[2], n[3], n[4], n[5], n[6]);
    // Each square: a start point and four corners.
    EXPECT_EQ(std::vector<int32_t>(n, n + 7), (std::vector<int32_t>{4, 2, 2, 20, 16, 0, 0}));
    // The array still holds the counts from the call before, so the zeros show that a null Signet
    // has all seven results written, not skipped.
    TGF_Signet_Statistics(nullptr, n[0], n[1], n[2], n[3], n[4], n[5], n[6]);
    EXPECT_EQ(std::vector<int32_t>(n, n + 7), std::vector<int32_t>(7, 0));

    f.env->captureSignet = signet;
    // The inner count is not printed, although it is computed. The expected literal is split after
    // \x9f because a hex escape takes in every hex digit that follows, and the e of "ere" is one.
    EXPECT_EQ(printed([&] { EXPECT_EQ(PS_Print_Statistics(f.env), 0); }),
              "\nStatistik : \n"
              "Anzahl Konturen        : 4\n"
              "Anzahl \xc3\xa4u\xc3\x9f"
              "ere          : 2\n"
              "Anzahl Punkte          : 20\n"
              "Anzahl Eckpunkte       : 16\n"
              "Anzahl Kurvenpunkte    : 0\n"
              "Anzahl Tangentenpunkte : 0\n");
}

// The current path's segments, one line each, before the Signets' blocks.
TEST(PsDump, StatisticsListTheCurrentPathFirst)
{
    Started s;
    // A curveto line starts with the point the curve leaves from, here 30 20, followed by its six
    // operands. After closepath the dump shows a moveto back to the subpath's start, 10 20.
    s.run("newpath 10 20 moveto 30 20 lineto 30 40 50 60 70 80 curveto closepath");
    EXPECT_EQ(printed([&] { PS_Print_Statistics(s.env); }),
              "moveto       10 20\n"
              "lineto       30 20\n"
              "curveto      30 20 30 40 50 60 70 80\n"
              "closepath\n"
              "moveto       10 20\n");
}

// Every nested array, dictionary and string of the copy has a store of its own.
TEST(PsCopy, ARecursiveCopySharesNothingWithTheOriginal)
{
    Started s;
    EXPECT_EQ(s.run("[1 [2 [3]] (ab)] 1 dict dup /k [7] put"), "[1 [2 [3]] (ab)] -dict-");
    // Operands count from 1 at the top of the stack, so the dictionary, pushed last, is 1 and the
    // array is 2.
    PS_Item *array = PS_Get_Operand(s.env, 2), *dict = PS_Get_Operand(s.env, 1);
    PS_Item *arrayCopy = held(PS_Copy_Item_Recursive(s.env, array));
    PS_Item *dictCopy = held(PS_Copy_Item_Recursive(s.env, dict));
    ASSERT_NE(arrayCopy, nullptr);
    ASSERT_NE(dictCopy, nullptr);
    EXPECT_EQ(Started::describe(arrayCopy), "[1 [2 [3]] (ab)]");
    EXPECT_NE(arrayCopy->value.array->body, array->value.array->body);
    // Elements count from 1 as well: element 2 of the outer array is [2 [3]], and element 2 of
    // that is [3], two levels down.
    PS_Item *inner = PS_Array_Element(PS_Array_Element(arrayCopy, 2), 2);
    EXPECT_NE(inner->value.array->body, PS_Array_Element(PS_Array_Element(array, 2), 2)->value.array->body);
    EXPECT_NE(PS_Array_Element(arrayCopy, 3)->value.string->body, PS_Array_Element(array, 3)->value.string->body);
    // Writing through the copy is the practical proof: the 3 becomes 9 in the copy's innermost
    // array, while the original still reads 3.
    PS_Array_Put(s.env, inner, 1, PS_Create_Integer_Item(s.env, 9));
    EXPECT_EQ(Started::describe(arrayCopy), "[1 [2 [9]] (ab)]");
    EXPECT_EQ(Started::describe(array), "[1 [2 [3]] (ab)]");

    // A dictionary is described only as -dict-, so its copied content has to be looked up by key.
    // The items obtained this way are released below, unlike the operands read from the stack.
    PS_Item *k = PS_Dict_Get(dict, PS_String("k")), *kCopy = PS_Dict_Get(dictCopy, PS_String("k"));
    ASSERT_NE(kCopy, nullptr);
    EXPECT_EQ(Started::describe(kCopy), "[7]");
    EXPECT_NE(kCopy->value.array->body, k->value.array->body);
    EXPECT_EQ(PS_Copy_Item_Recursive(s.env, nullptr), nullptr);
    PS_Release_Item(s.env, &k);
    PS_Release_Item(s.env, &kCopy);
    PS_Release_Item(s.env, &arrayCopy);
    PS_Release_Item(s.env, &dictCopy);
}

// The reset runs the handler under errordict, then empties both stacks and gives the top
// dictionary dump and setconditionhandler.
TEST(PsErrorReset, TheHandlerRunsAndBothStacksEmpty)
{
    Started s;
    s.run("1 2 3");
    // Puts something on the exec stack, so that its height of 0 after the reset means it was
    // emptied. The three operands do the same for the operand stack.
    PS_Push_Exec(s.env, PS_Create_Integer_Item(s.env, 99));
    // Taken before the reset, because errordict must be the current dictionary only while the
    // handler runs; an equal height afterwards shows that it was taken off again.
    const int32_t dicts = PS_Stack_Height(s.env->dictStack);
    // The def shows which dictionary is current while the handler runs, and the 4 and 5 it leaves
    // behind must be cleared along with the earlier operands.
    PS_Item *handler = held(PS_Create_String_Item(s.env, PS_String("/ran true def 4 5")));
    // Both headings appear with no items under them, although the stacks were filled before the
    // call.
    EXPECT_EQ(printed([&] { PS_Error_Reset(s.env, handler); }),
              "Operanden_Stack\n---------------\nExec_Stack\n----------\n");
    EXPECT_EQ(PS_Stack_Height(s.env->operandStack), 0);
    EXPECT_EQ(PS_Stack_Height(s.env->execStack), 0);
    EXPECT_EQ(PS_Stack_Height(s.env->dictStack), dicts);
    PS_Item *ran = PS_Dict_Get(s.env->errordict, PS_String("ran"));
    ASSERT_NE(ran, nullptr);
    EXPECT_EQ(ran->type, PS_TYPE_BOOLEAN);
    PS_Release_Item(s.env, &ran);
    PS_Item *top = PS_Get_Dict(s.env, 1);
    // Finding ran in errordict is not enough: its absence here shows that the handler's def did
    // not land in the top dictionary.
    EXPECT_EQ(PS_Dict_Get(top, PS_String("ran")), nullptr);
    const struct {
        const char *name;
        PS_Operator_Function function;
    } defined[] = {{"dump", PS_Function_dump}, {"setconditionhandler", PS_Function_setconditionhandler}};
    // Comparing the function pointer as well as the type makes sure that each name is bound to its
    // own operator and not merely to some operator.
    for (const auto &d : defined) {
        PS_Item *op = PS_Dict_Get(top, PS_String(d.name));
        ASSERT_NE(op, nullptr) << d.name;
        EXPECT_EQ(op->type, PS_TYPE_OpCode) << d.name;
        EXPECT_EQ(op->function, d.function) << d.name;
        PS_Release_Item(s.env, &op);
    }
    // Without a handler nothing happens.
    s.run("6");
    EXPECT_EQ(printed([&] { PS_Error_Reset(s.env, nullptr); }), "");
    EXPECT_EQ(s.stack(), "6");
}

// Only the top operand decides: with (abc) under 5 the result is typecheck, and both operands
// stay. An empty error name means success.
TEST(PsStringOps, DiscardingAStringPopsOnlyAString)
{
    Programs p;
    p.run("(abc)");
    EXPECT_EQ(errorName(p.env, PS_Discard_String(p.env)), "");
    EXPECT_EQ(p.stack(), "");
    EXPECT_EQ(errorName(p.env, PS_Discard_String(p.env)), "stackunderflow");
    p.run("(abc) 5");
    EXPECT_EQ(errorName(p.env, PS_Discard_String(p.env)), "typecheck");
    EXPECT_EQ(p.stack(), "(abc) 5");
}

// A contour's counts by its kind: points by their types, a polygon's points
// all corners, a B-spline's corners where its knots step.
TEST(PsDump, ContourStatisticsByKind)
{
    // The start point counts among the 5 points but under none of the kinds, so the others add up
    // to 2 corners + 1 curve + 1 tangent = 4.
    TGF_Point points[5] = {{TGF_POINT_START, 0, 0},
                           {TGF_POINT_CORNER, 1, 0},
                           {TGF_POINT_CURVE, 1, 1},
                           {TGF_POINT_TANGENT, 0, 1},
                           {TGF_POINT_CORNER, 0, 0}};
    // There are n + k = 5 + 3 = 8 knots. Counting from 0, the values go from 0 to 1 at knot 3 and
    // from 1 to 2 at knot 4, which gives the two corners.
    float knots[8] = {0, 0, 0, 1, 2, 2, 2, 2};
    TGF_BSpline_Segment spline{};
    spline.k = 3;
    spline.n = 5;
    spline.knots = knots;
    TGF_Contour ofPoints{}, polygon{}, bspline{}, other{};
    ofPoints.kind = TGF_KIND_POINTS;
    ofPoints.N = 5;
    ofPoints.data = points;
    polygon.kind = TGF_KIND_POLYGON;
    polygon.N = 4;
    bspline.kind = TGF_KIND_BSPLINE;
    // N stays 0 from the initialiser, so the 5 points expected for this contour can only come from
    // the spline's n.
    bspline.data = &spline;
    other.kind = TGF_KIND_SEGMENTS;
    // A nonzero N makes the expected zeros meaningful: for this kind it must not be taken as a
    // point count.
    other.N = 9;
    const struct {
        const char *name;
        const TGF_Contour *contour;
        int32_t points, corners, curves, tangents;
    } cases[] = {
        {"points", &ofPoints, 5, 2, 1, 1},
        {"polygon", &polygon, 4, 4, 0, 0},
        // Knots 3 and 4 step up, knot 5 repeats knot 4.
        {"B-spline", &bspline, 5, 2, 0, 0},
        {"another kind", &other, 0, 0, 0, 0},
        {"none", nullptr, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        // Starting from -1 reveals any result left unwritten, which matters for the null contour
        // and the kind that counts nothing.
        int32_t p = -1, k = -1, u = -1, t = -1;
        TGF_Contour_Statistics(c.contour, p, k, u, t);
        EXPECT_EQ(std::vector<int32_t>({p, k, u, t}), std::vector<int32_t>({c.points, c.corners, c.curves, c.tangents}))
            << c.name;
    }
}

// Arrays and stacks list the numbers of their elements (the item printer
// itself prints nothing); the environment dump has its twelve sections.
TEST(PsDump, ArraysStacksAndTheEnvironment)
{
    EnvFixture f;
    PS_Item *array = held(PS_Create_Array_Item(f.env, 2));
    PS_Array_Put(f.env, array, 1, PS_Create_Integer_Item(f.env, 1));
    PS_Array_Put(f.env, array, 2, PS_Create_Integer_Item(f.env, 2));
    const std::string a = printed([&] { PS_Dump_Array(array, 3); });
    // The first line holds an address that changes from run to run, so only its beginning is
    // compared, and the rest is checked from the first newline on.
    EXPECT_EQ(a.rfind("(Addr :", 0), 0u) << a;
    EXPECT_EQ(a.substr(a.find('\n')), "\n  1  2");
    PS_Item *stack = held(PS_Create_Stack_Item(f.env, 4));
    PS_Push_Stack(stack, PS_Create_Integer_Item(f.env, 7));
    PS_Push_Stack(stack, PS_Create_Integer_Item(f.env, 8));
    // Stack slots are numbered from 0 and array elements from 1, each right-aligned in the given
    // width. The values 7 and 8 do not appear.
    EXPECT_EQ(printed([&] { PS_Dump_Stack(stack, 4); }), "   0   1");
    // The stack of an item dump one column in: slot numbers one wide.
    EXPECT_EQ(printed([&] { PS_Dump_Item(stack, 0); }), "[L,u,1](PS_TYPE_STACK)\n01\n");
    PS_Release_Item(f.env, &array);
    PS_Release_Item(f.env, &stack);

    EXPECT_EQ(printed([] { PS_Dump_Environment(nullptr); }), "Environment ist NIL NIL NIL NIL !!!!!!!\n");
    const std::string all = printed([&] { PS_Dump_Environment(f.env); });
    const std::string dashes = " " + std::string(61, '-');
    // Each search starts just past the beginning of the previous match, so the sections must
    // appear in the listed order and not merely be present.
    size_t at = 0;
    for (const char *title : {" Dump Error_Dict ", " Dump System_Dict ", " Dump User_Dict ", " Dump Font_Dict ",
                              " Dump Procset_Dict ", " Dump Procset_Loaded_Dict ", " Dump Oper_Stack ",
                              " Dump Type1_BuildChar_Oper_Stack ", " Dump Dict_Stack ", " Dump Exec_Stack ",
                              " Dump Graphic_Stack ", " Dump PS_GState "}) {
        const size_t found = all.find(dashes + "\n" + title + "\n" + dashes + "\n", at);
        ASSERT_NE(found, std::string::npos) << title;
        at = found + 1;
    }
    // The dump must end with a closing rule and three newlines: the last 62 + 3 = 65 characters
    // are compared.
    EXPECT_EQ(all.substr(all.size() - dashes.size() - 3), dashes + "\n\n\n");
}
