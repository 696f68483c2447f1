// The operator families run as program text in a started environment: one table of cases per
// family, the operands of every operator of wrong types and counts, programs that would recurse
// or run without end, and the same small programs against ghostscript.
#include "psfixtures.h"

#include "psdict.h"
#include "psexec.h"
#include "psfileops.h"
#include "psoperators.h"
#include "psopshared.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

namespace {

struct Case {
    const char *program, *stack;
};

// A step budget as the conversion keeps one: a program past it halts the environment.
int64_t stepsLeft = 0;
PS_Environment *budgeted = nullptr;
void countStep()
{
    if (--stepsLeft < 0)
        PS_Halt(budgeted);
}
void setBudget(PS_Environment *env, int64_t steps)
{
    budgeted = env;
    stepsLeft = steps;
    env->halted = 0;
    env->stepHook = countStep;
}

// Each error handler is the string of its name: run as program text it leaves the offending
// command and "(name)" after the operands the operator put back.
struct Ops : Started {
    Ops() { registerErrorNames(env); }
    void check(const Case *cases, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(run(cases[i].program), cases[i].stack) << cases[i].program;
            EXPECT_EQ(PS_Stack_Height(env->execStack), 0) << cases[i].program;
            EXPECT_EQ(PS_Stack_Height(env->dictStack), 2) << cases[i].program;
        }
    }
    template <size_t N> void check(const Case (&cases)[N]) { check(cases, N); }
};

} // namespace

TEST(PsOperators, Control)
{
    Ops s;
    const Case cases[] = {
        {"0 1 3 { } for", "0 1 2 3"},
        {"0 0.5 1 { } for", "0r 0.5r 1r"},
        {"3 -1 1 { } for", "3 2 1"},
        {"/n 0 def 3 0 1 { pop /n n 1 add def n 4 eq { exit } if } for n", "4"},
        {"3 { 1 } repeat", "1 1 1"},
        {"0 { 1 } repeat 5", "5"},
        {"-1 { 1 } repeat", ""},
        {"{ stop } stopped", "true"},
        {"{ 3 } stopped", "3 false"},
        {"{ 1 2 nosuch } stopped", "1 2 true"},
        {"{ { stop } loop } stopped", "false"},
        {"7 exec", "7"},
        {"(1 2 add) exec", "3"},
        {"{ countexecstack } exec", "2"},
        {"0 { 1 add dup 3 eq { exit } if } loop", "3"},
        {"{ 1 true { exit } if 2 } loop", "1 2"},
        {"quit start 5", "5"},
        {"1 array execstack 0 get type", "stringtype"},
        {"0 array execstack", "[] execstack (rangecheck)"},
        {"1 array readonly execstack", "[?] execstack (invalidaccess)"},
        {"true 1 if", "true 1 if (typecheck)"},
        {"true [1] if", "true [1] if (typecheck)"},
        {"{ 1 } if", "{1} if (stackunderflow)"},
        {"1 { 1 } { 2 } ifelse", "1 {1} {2} ifelse (typecheck)"},
        {"true { 1 } [ 2 ] ifelse", "true {1} [2] ifelse (typecheck)"},
        {"1 2 3 [ ] for", "1 2 3 [] for (typecheck)"},
        {"1 (a) 3 { } for", "1 (a) 3 {} for (typecheck)"},
        {"1.5 { } repeat", "1.5r {} repeat (typecheck)"},
        {"[ ] loop", "[] loop (typecheck)"},
        {"stopped", "stopped (stackunderflow)"},
        {"exec", "exec (stackunderflow)"},
    };
    s.check(cases);
    // exit outside a loop leaves its flag set: the next repeat runs no pass and clears it.
    EXPECT_EQ(s.run("exit 9"), "");
    EXPECT_EQ(s.run("3 { 1 } repeat 5"), "5");
    EXPECT_EQ(s.run("2 { 1 } repeat"), "1 1");
}

TEST(PsOperators, OperandStack)
{
    Ops s;
    const Case cases[] = {
        {"(abc) dup readonly pop wcheck", "false"},
        {"1 2 0 copy", "1 2"},
        {"1 2 2 copy", "1 2 1 2"},
        {"1 2 -1 copy", "1 2 -1 copy (rangecheck)"},
        {"1 2 3 copy", "1 2 3 copy (stackunderflow)"},
        {"1 2 3 0 index", "1 2 3 3"},
        {"1 2 3 2 index", "1 2 3 1"},
        {"1 2 3 5 index", "1 2 3 5 index (stackunderflow)"},
        {"1 -1 index", "1 -1 index (rangecheck)"},
        {"1 2 3 3 1 roll", "3 1 2"},
        {"1 2 3 3 -1 roll", "2 3 1"},
        {"1 2 3 4 4 0 roll", "1 2 3 4"},
        {"1 2 0 3 roll", "1 2"},
        {"1 2 3 3 4 roll", "3 1 2"},
        {"1 2 3 3 -4 roll", "2 3 1"},
        {"1 2 3 4 5 5 2 roll", "4 5 1 2 3"},
        {"1 2 3 4 5 6 6 -2 roll", "3 4 5 6 1 2"},
        {"1 2 3 5 1 roll", "1 2 3 5 1 roll (stackunderflow)"},
        {"1 -1 1 roll", "1 -1 1 roll (rangecheck)"},
        {"1 2 exch", "2 1"},
        {"1 exch", "1 exch (stackunderflow)"},
        {"pop", "pop (stackunderflow)"},
        {"1 2 clear count", "0"},
        {"(abc) 5 string copy", "(abc)"},
        {"(abc) 5 string dup 3 1 roll copy pop dup 0 get exch 3 get", "97 0"},
        {"(abc) (xy) copy", "(abc) (xy) copy (rangecheck)"},
        {"1 (xy) copy", "1 (xy) copy (invalidaccess)"},
        {"[1 2] [3 4 5] copy", "[1 2]"},
        {"[3 4 5] dup [1 2] exch copy pop", "[1 2 5]"},
        {"[1 2] [3] copy", "[1 2] [3] copy (rangecheck)"},
        {"1 dict dup /a 1 put 3 dict dup /b 2 put copy", "-dict- -dict- copy (rangecheck)"},
        {"1 dict 2 copy", "-dict- 2 copy (stackunderflow)"},
        {"mark 1 2 cleartomark 3", "3"},
        {"1 2 cleartomark", "cleartomark (unmatchedmark)"},
        {"1 mark 2 3 counttomark", "1 mark 2 3 2"},
        {"1 2 counttomark", "1 2 counttomark (stackunderflow)"},
    };
    s.check(cases);
}

// The pairs of a small dictionary copied into a much larger one are entered where the larger
// one's own probes look, so every key is still found.
TEST(PsOperators, DictionaryCopyKeepsEveryKeyFindable)
{
    Ops s;
    EXPECT_EQ(s.run("3 dict dup /a 1 put dup /b 2 put dup /c 3 put 50 dict copy "
                    "dup /a get exch dup /b get exch dup /c get exch length"),
              "1 2 3 3");
    EXPECT_EQ(s.run("5 dict dup /key1 1 put dup /key2 2 put 200 dict copy dup /key1 known exch /key2 known"),
              "true true");
}

TEST(PsOperators, Arithmetic)
{
    Ops s;
    const Case cases[] = {
        {"2147483647 1 add", "-2147483648"},
        {"2147483647 1.0 add", "2.14748e+09r"},
        {"-2147483648 1 sub 65536 65536 mul", "2147483647 0"},
        {"1 2 div 4 2 div", "0.5r 2r"},
        {"7 -2 idiv -7 2 mod", "-3 -1"},
        {"7 0 mod", "7 0 mod (undefinedresult)"},
        {"7 0 idiv", "7 0 idiv (undefinedresult)"},
        {"1 0.0 div", "1 0r div (undefinedresult)"},
        {"-2147483648 -1 idiv -2147483648 -1 mod", "-2147483648 0"},
        {"3 ceiling 2.5 ceiling -2.5 floor -2.7 truncate", "3 3r -3r -2r"},
        {"2.5 round -2.5 round 2.4 round 7 round", "3r -2r 2r 7"},
        {"1e30 ceiling -1e30 floor 3e9 truncate", "1e+30r -1e+30r 3e+09r"},
        {"-5 abs 2.5 neg -2147483648 abs -2147483648 neg", "5 -2.5r -2147483648 -2147483648"},
        {"4 sqrt -1 sqrt", "2r -1 sqrt (undefinedresult)"},
        {"1 0 atan -1 0 atan 0 1 atan", "90r 270r 0r"},
        {"0 0 atan", "0 0 atan (undefinedresult)"},
        {"30 sin 0 cos", "0.5r 1r"},
        {"-2 3 exp -2 2 exp 2 0.5 exp", "-8r 4r 1.41421r"},
        {"-2 0.5 exp", "-2 0.5r exp (undefinedresult)"},
        {"0 -1 exp", "0 -1 exp (undefinedresult)"},
        {"100 log 1 ln", "2r 0r"},
        {"0 ln", "0 ln (undefinedresult)"},
        {"-1 log", "-1 log (undefinedresult)"},
        {"0 srand rand rand", "0 34534"},
        {"77 srand rrand", "77"},
        {"(a) 1 add", "(a) 1 add (typecheck)"},
        {"1 add", "1 add (stackunderflow)"},
        {"1.5 2 idiv", "1.5r 2 idiv (typecheck)"},
        {"1.5 srand", "1.5r srand (typecheck)"},
    };
    s.check(cases);
    // 90 cos is not 0: the rounded pi leaves about -2.05e-10.
    s.run("90 cos");
    ASSERT_EQ(PS_Get_Operand(s.env, 1)->type, PS_TYPE_REAL);
    EXPECT_NEAR(PS_Get_Operand(s.env, 1)->value.real, -2.05e-10, 0.01e-10);
    // An integer given to ceiling, floor, round or truncate stays the very item.
    s.run("3");
    PS_Item *three = PS_Get_Operand(s.env, 1);
    for (auto f : {PS_Function_ceiling, PS_Function_floor, PS_Function_round, PS_Function_truncate}) {
        EXPECT_EQ(f(s.env), nullptr);
        EXPECT_EQ(PS_Get_Operand(s.env, 1), three);
    }
}

// Arithmetic may write its result into an operand that only the stack holds; an operand that a
// dictionary, an array, a procedure or another stack slot also holds keeps its value. A def or
// store in a loop replaces the value in the dictionary it belongs to, whichever was put last.
TEST(PsOperators, SharedOperandsAndRepeatedDefinitionsKeepTheirValues)
{
    Ops s;
    const Case cases[] = {
        {"/a 5 def a 1 add a", "6 5"},
        {"5 dup 1 add", "5 6"},
        {"[7] dup 0 get 3 mul exch 0 get", "21 7"},
        {"/p { 10 3 idiv } def p p mul p", "9 3"},
        {"0 1 2 { 2 mul } for", "0 2 4"},
        {"5 cvx 2 add xcheck 5 2 sub xcheck", "false false"},
        {"/a 2.5 def a 2 mul a 1 a sub a", "5r 2.5r -1.5r 2.5r"},
        {"[1.5] dup 0 get 1 add exch 0 get 2.5 dup 1 sub", "2.5r 1.5r 2.5r 1.5r"},
        {"5.0 cvx 2 add xcheck 0.1 3 mul 16777217 0.0 add", "false 0.3r 1.67772e+07r"},
        {"1 2 exch 3 pop", "2 1"},
        {"-7 2 mod 7 -2 idiv 9 0 idiv", "-1 -3 9 0 idiv (undefinedresult)"},
        {"/k 1 def 5 dict begin /k 2 def k end k", "2 1"},
        {"/a 1 dict def /b 1 dict def 0 1 3 { dup a begin /v exch def end 10 add b begin /v exch def end } for "
         "a /v get b /v get",
         "3 13"},
        {"/v 0 def 4 dict begin 0 1 3 { /v exch store } for currentdict /v known end v", "false 3"},
        {"/n 0 def 0 1 3 { /n exch def 4 dict begin /n 7 def end } for n", "3"},
    };
    s.check(cases);
}


// Strings and arrays made again after others were dropped start empty; a procedure's operator
// name follows a new definition, wherever it is made.
TEST(PsOperators, RemadeValuesStartEmptyAndOperatorNamesFollowRedefinition)
{
    Ops s;
    const Case cases[] = {
        {"8 string dup 0 65 put dup 7 66 put pop 8 string dup 0 get exch 7 get", "0 0"},
        {"0 1 3 { pop 6 string dup 2 67 put pop } for 4 string dup 2 get exch length", "0 4"},
        {"(abcdefgh) pop 3 string 1 get", "0"},
        {"5 array dup 0 7 put dup 4 (x) put pop 5 array dup 0 get type exch 4 get type", "nulltype nulltype"},
        {"0 1 3 { pop 6 array dup 5 9 put pop } for 6 array 5 get type", "nulltype"},
        {"/p { 2 3 add } def p /add { mul } def p userdict /add systemdict /add get put p", "5 6 5"},
        {"/p { 2 3 add } def p userdict /add { sub } put p userdict /add systemdict /add get put p", "5 -1 5"},
        {"/p { 2 3 add } def p 5 dict begin /add { mul } def p end p", "5 6 5"},
    };
    s.check(cases);
}
TEST(PsOperators, Arrays)
{
    Ops s;
    const Case cases[] = {
        {"{ 1 2 } [ 1 2 ]", "{1 2} [1 2]"},
        {"1 ]", "1 ] (stackunderflow)"},
        {"0 array 3 array length", "[] 3"},
        {"3 array dup 0 get exch 2 get eq", "true"},
        {"-1 array", "-1 array (rangecheck)"},
        {"2147483647 array", "2147483647 array (limitcheck)"},
        {"[1 2 3] 1 1 getinterval 0 get", "2"},
        {"[1 2 3] 1 2 getinterval 0 1 getinterval 0 get", "2"},
        {"[1 2 3] dup 1 2 getinterval 0 9 put", "[1 9 3]"},
        {"(abcd) 1 2 getinterval", "(bc)"},
        {"[1 2 3] 2 2 getinterval", "[1 2 3] 2 2 getinterval (rangecheck)"},
        {"[1 2 3] -1 1 getinterval", "[1 2 3] -1 1 getinterval (rangecheck)"},
        {"(abc) 3 get", "(abc) 3 get (rangecheck)"},
        {"(abc) 1 get <C8> 0 get", "98 200"},
        {"(abc) /a get", "(abc) /a get (typecheck)"},
        {"[5 6] 1 get [5 6] 2 get", "6 [5 6] 2 get (rangecheck)"},
        {"1 dict /k get", "-dict- /k get (undefined)"},
        {"(abc) dup 0 256 put", "(abc) (abc) 0 256 put (rangecheck)"},
        {"(abc) dup 3 65 put", "(abc) (abc) 3 65 put (rangecheck)"},
        {"(abc) readonly dup 0 65 put", "(Abc)"},
        {"[1 2] dup 1 (x) put", "[1 (x)]"},
        {"2 dict dup /a 7 put /a get", "7"},
        {"(abc) 3 () putinterval", "(abc) 3 () putinterval (rangecheck)"},
        {"(abcd) dup 1 (XY) putinterval", "(aXYd)"},
        {"(abcd) dup 3 (XY) putinterval", "(abcd) (abcd) 3 (XY) putinterval (rangecheck)"},
        {"[1 2 3] dup 1 [8 9] putinterval", "[1 8 9]"},
        {"[1 2 3] 0 (ab) putinterval", "[1 2 3] 0 (ab) putinterval (typecheck)"},
        {"(abc) readonly 0 (x) putinterval", "(abc) 0 (x) putinterval (invalidaccess)"},
        {"[1 2 3] dup dup 1 2 getinterval 0 exch putinterval", "[2 3 3]"},
        {"3 dict dup /a 1 put dup /b 2 put dup /c 3 put 0 exch { exch pop add } forall", "6"},
        {"3 dict dup /a 1 put dup /b 2 put dup /c 3 put { pop pop 1 } forall", "1 1 1"},
        {"[1 2 3] { 10 mul } forall (ab) { } forall", "10 20 30 97 98"},
        {"[1 2 3] { dup 2 eq { exit } if } forall 1 { 7 } repeat", "1 2 7"},
        {"[1] [2] forall", "[1] [2] forall (typecheck)"},
        {"1 { } forall", "1 {} forall (typecheck)"},
        {"[1 2] aload", "1 2 [1 2]"},
        {"[1 2] executeonly aload", "[1 2] aload (invalidaccess)"},
        {"1 2 3 [0 0] astore", "1 [2 3]"},
        {"1 [0 0] astore", "1 [0 0] astore (stackunderflow)"},
        {"1 2 [0 0] readonly astore", "1 2 [0 0] astore (invalidaccess)"},
        {"[1 2] length (abc) length 2 dict dup /a 1 put length", "2 3 1"},
        {"/a length", "/a length (typecheck)"},
    };
    s.check(cases);
    // The nulls of a new array are one item.
    s.run("3 array");
    const PS_Item *a = PS_Get_Operand(s.env, 1);
    EXPECT_EQ(PS_Array_Element(a, 1)->type, PS_TYPE_NULL);
    EXPECT_EQ(PS_Array_Element(a, 1), PS_Array_Element(a, 3));
}

TEST(PsOperators, Dictionaries)
{
    Ops s;
    const Case cases[] = {
        {"10 dict maxlength 10.9 dict maxlength 0 dict maxlength", "11 11 3"},
        {"-1 dict", "-1 dict (rangecheck)"},
        {"2147483647 dict", "2147483647 dict (limitcheck)"},
        {"(a) dict", "(a) dict (typecheck)"},
        {"end countdictstack", "end (dictstackunderflow) 2"},
        {"1 dict begin countdictstack end countdictstack", "3 2"},
        {"/x 1 def 1 dict begin /x 2 store currentdict /x known end x", "false 2"},
        {"/y 1 store y", "1"},
        {"/nosuch load", "/nosuch load (undefined)"},
        {"/nosuch where", "false"},
        {"/x2 5 def /x2 where exch userdict eq /x2 load", "true true 5"},
        {"/moveto where pop systemdict eq", "true"},
        {"10 array dictstack length 10 array dictstack aload pop userdict eq exch systemdict eq", "2 true true"},
        {"1 array dictstack", "[?] dictstack (rangecheck)"},
        {"currentdict userdict eq countdictstack", "true 2"},
        {"userdict /k 5 put userdict /k known userdict /q known", "true false"},
        {"1 dict begin /a 1 def currentdict length end", "1"},
        {"/a def", "/a def (stackunderflow)"},
        // A refused entry leaves both operands; a replaced value may be the one put again.
        {"null 1 def", "? 1 def (typecheck)"},
        {"1 dict begin /a 1 def /b 2 def /c 3 def /d 4 def currentdict length end", "/d 4 def (dictfull) 3"},
        {"/x 1 def /x x def /x x 1 add def x /y (t) def /y y def y", "2 (t)"},
        {"/z 7 def 7 z def 7 load", "7"},
        {"{ 1 2 add } bind", "{1 2 --add--}"},
        {"{ /add } bind", "{/add}"},
        {"{ { add } } bind { 0 } dup 0 [ /add cvx ] put bind", "{{--add--}} {[add]}"},
        {"{ 1 2 add } readonly bind", "{1 2 add}"},
        {"{ nosuch } bind", "{nosuch}"},
        {"/p { 1 2 add } def /p load dup bind pop", "{1 2 --add--}"},
        {"[ /add ] bind", "[/add]"},
        {"1 bind", "1 bind (typecheck)"},
        {"errordict type systemdict type .procset type", "dicttype dicttype dicttype"},
    };
    s.check(cases);
}

TEST(PsOperators, Relations)
{
    Ops s;
    const Case cases[] = {
        {"1 1.0 eq (abc) /abc eq (abc ) (abc) eq ( abc) (abc) eq", "true true true false"},
        {"[1 2] [1 2] eq [1 2] dup eq", "false true"},
        {"[1 2 3] dup 1 2 getinterval exch 1 2 getinterval eq", "true"},
        {"mark mark eq null null eq 1 (1) eq 1 2 ne", "true true false true"},
        {"systemdict systemdict eq /add load /add load eq /add load /sub load eq", "true true false"},
        {"(abc) (abd) lt (ab) (abc) lt (ab ) (ab) lt", "true true false"},
        {"2 1 gt 1 1 ge 1 1.5 le 1.5 1 lt", "true true true false"},
        {"1 (a) lt", "1 (a) lt (typecheck)"},
        {"(a) 1 lt", "(a) 1 lt (typecheck)"},
        {"true 1 gt", "true 1 gt (typecheck)"},
        {"1 eq", "1 eq (stackunderflow)"},
        {"1 true and", "1 true and (typecheck)"},
        {"12 10 and 12 10 or 12 10 xor", "8 14 6"},
        {"true false xor true false and true false or", "true false true"},
        {"0 not true not", "-1 false"},
        {"1.5 not", "1.5r not (typecheck)"},
        {"-8 -1 bitshift 1 33 bitshift 1 31 bitshift 5 0 bitshift", "-4 2 -2147483648 5"},
        {"1 -2147483648 bitshift", "1"},
        {"1 1.0 bitshift", "1 1r bitshift (typecheck)"},
    };
    s.check(cases);
}

// A save object equals only itself, as in the PostScript language.
TEST(PsOperators, SaveObjectsEqualOnlyThemselves)
{
    Ops s;
    PS_Item *a = held(PS_Create_Save_Item(s.env)), *b = held(PS_Create_Save_Item(s.env));
    const struct {
        PS_Item *x, *y;
        bool equal;
    } cases[] = {{a, a, true}, {a, b, false}};
    for (const auto &c : cases) {
        s.run("");
        PS_Push_Operand(s.env, c.x);
        PS_Push_Operand(s.env, c.y);
        EXPECT_EQ(PS_Function_eq(s.env), nullptr);
        EXPECT_EQ(s.stack(), c.equal ? "true" : "false");
    }
    PS_Release_Item(s.env, &a);
    PS_Release_Item(s.env, &b);
}

TEST(PsOperators, TypesAndConversions)
{
    Ops s;
    const Case cases[] = {
        {"1 type { } type mark type", "integertype arraytype marktype"},
        {"1.5 type (a) type /a type 1 dict type true type null type /add load type",
         "realtype stringtype nametype dicttype booleantype nulltype operatortype"},
        {"(abc) readonly noaccess rcheck", "true"},
        {"(abc) noaccess rcheck (abc) executeonly readonly rcheck", "false false"},
        {"(abc) readonly wcheck (abc) wcheck", "false true"},
        {"1 readonly", "1 readonly (typecheck)"},
        {"/abc dup cvx xcheck exch xcheck", "true false"},
        {"{ 1 } cvlit 1 cvx xcheck", "[1] true"},
        {"(3.7) cvi (-3.7) cvi (12abc) cvi 3.9 cvi -3.9 cvi 7 cvi", "3 -3 12 3 -3 7"},
        {"(abc) cvi", "(abc) cvi (syntaxerror)"},
        {"() cvi", "() cvi (syntaxerror)"},
        {"(1e30) cvi", "(1e30) cvi (rangecheck)"},
        {"1e30 cvi", "1e+30r cvi (rangecheck)"},
        {"(2.5) cvr 3 cvr", "2.5r 3r"},
        {"(x) cvr", "(x) cvr (syntaxerror)"},
        {"(abc) readonly cvi", "(abc) cvi (invalidaccess)"},
        {"(abc) cvn (abc) cvx cvn xcheck", "/abc true"},
        {"1 cvn", "1 cvn (typecheck)"},
        {"123 10 string cvs 1.5 10 string cvs 2.0 10 string cvs", "(123) (1.5) (2.0)"},
        {"1.0e-7 10 string cvs true 10 string cvs /abc 5 string cvs", "(0.0) (true) (abc)"},
        {"[1] 20 string cvs", "(--nonstringval--)"},
        {"12345 (abc) cvs", "12345 (abc) cvs (rangecheck)"},
        {"() (abcde) cvs", "() (abcde) cvs (rangecheck)"},
        {"1 (abcde) readonly cvs", "1 (abcde) cvs (invalidaccess)"},
        {"-7 (abcde) dup 3 1 roll cvs pop", "(-7cde)"},
        {"255 16 10 string cvrs -1 16 10 string cvrs 5 2 10 string cvrs 35 36 5 string cvrs", "(FF) (FFFFFFFF) (101) (Z)"},
        {"12.7 10 10 string cvrs 12.7 16 10 string cvrs", "(12.7) (C)"},
        {"1 37 (abc) cvrs", "1 37 (abc) cvrs (rangecheck)"},
        {"255 2 (ab) cvrs", "255 2 (ab) cvrs (rangecheck)"},
        {"1 2 3 cvrs", "1 2 3 cvrs (typecheck)"},
    };
    s.check(cases);
}

TEST(PsOperators, Strings)
{
    Ops s;
    const Case cases[] = {
        {"0 string length 65534 string length", "0 65534"},
        {"65535 string", "65535 string (limitcheck)"},
        {"2147483647 string", "2147483647 string (limitcheck)"},
        {"-1 string", "-1 string (rangecheck)"},
        {"(abcabc) (bc) search", "(abc) (bc) (a) true"},
        {"(abc) (c) search (abc) (a) search", "() (c) (ab) true (bc) (a) () true"},
        {"(abc) (a) anchorsearch (abc) (b) anchorsearch", "(bc) (a) true (abc) false"},
        {"(abc) () search (abc) (abcd) search", "(abc) false (abc) false"},
        {"(abc) readonly (b) search", "(abc) (b) search (invalidaccess)"},
        {"(abc) (b) readonly anchorsearch", "(abc) (b) anchorsearch (invalidaccess)"},
        {"(abc) 1 search", "(abc) 1 search (typecheck)"},
        {"(abcd) dup (b) search pop pop pop 0 88 put", "(abcd)"},
        {"(12 abc) token", "(abc) 12 true"},
        {"(  ) token", "false"},
        {"({1 {2}} x) token", "(x) {1 {2}} true"},
        {"(/a(b)) token", "((b)) /a true"},
        {"(abc) token", "() abc true"},
        {"({ 1) token", "({ 1) token (syntaxerror)"},
        {"(}) token", "(}) token (syntaxerror)"},
        {"(abc) executeonly token", "(abc) token (invalidaccess)"},
        {"1 token", "1 token (typecheck)"},
    };
    s.check(cases);
}

// Every operator of the families on operands of wrong types and counts: an error leaves the
// operands as they were, with the offending command and the error name after them.
TEST(PsOperators, WrongOperandsLeaveTheStackAsItWas)
{
    Ops s;
    const char *const operandSets[] = {
        "",
        "null",
        "null null null null",
        "1 2 3 4",
        "-1 -1 -1 -1",
        "1.5 1.5 1.5 1.5",
        "(abc) 5 -1 (x)",
        "[1] 1 dict (a) readonly 9",
        "mark /n true 2147483647",
        "(abc) readonly (b) noaccess 1 { 1 } readonly",
        "1 dict 2 dict [ 1 2 ] 0",
        "-2147483648 -1 (12abc) 1e30",
    };
    const char *const errors[] = {"stackunderflow", "typecheck", "rangecheck", "undefined", "limitcheck",
                                  "invalidaccess", "undefinedresult", "syntaxerror", "dictfull",
                                  "dictstackunderflow", "stackoverflow", "VMerror", "nocurrentpoint",
                                  "undefinedfilename", "invalidfileaccess", "ioerror"};
    std::vector<int32_t> opcodes;
    for (int32_t op = 2; op <= 99; ++op)
        // exit and stop end the program text itself; cleartomark empties the stack by design.
        if (op != PS_Opcode_Of("exit") && op != PS_Opcode_Of("stop") && op != PS_Opcode_Of("cleartomark"))
            opcodes.push_back(op);
    opcodes.push_back(PS_Opcode_Of("bind"));
    opcodes.push_back(PS_Opcode_Of("]"));
    opcodes.push_back(PS_Opcode_Of(".procset"));
    // The file, printing, save, matrix and path query operators.
    for (const auto &[first, last] : {std::pair{"file", "vmstatus"}, std::pair{"matrix", "invertmatrix"},
                                      std::pair{"flattenpath", "eoclip"}})
        for (int32_t op = PS_Opcode_Of(first); op <= PS_Opcode_Of(last); ++op)
            opcodes.push_back(op);
    // What = and its kind print on the way is not the point here.
    testing::internal::CaptureStdout();
    for (int32_t op : opcodes)
        EXPECT_NE(PS_Opcode_Function(op), PS_Function_Not_Built) << PS_Opcode_Name(op);
    int errorsSeen = 0;
    for (const char *operands : operandSets) {
        for (int32_t op : opcodes) {
            // { 1 } loop runs until the budget ends it.
            setBudget(s.env, 100000);
            const std::string name = PS_Opcode_Name(op);
            const std::string before = s.run(operands);
            const std::string after = s.run(std::string(operands) + " " + name);
            const bool halted = s.env->halted != 0;
            for (const char *e : errors) {
                if (halted)
                    break;
                const std::string tail = std::string(before.empty() ? "" : " ") + name + " (" + e + ")";
                // Errors of what the operator ran (exec of a string) name another command.
                const std::string mark = name + " (" + e + ")";
                if (after.size() >= mark.size() && after.compare(after.size() - mark.size(), mark.size(), mark) == 0) {
                    ++errorsSeen;
                    EXPECT_EQ(after, before + tail) << operands << " " << name;
                }
            }
            EXPECT_EQ(PS_Stack_Height(s.env->execStack), 0) << operands << " " << name;
            s.env->halted = 0;
            PS_Reset(&s.env);
            registerErrorNames(s.env);
        }
    }
    // A failure's own report went to the captured output too.
    const std::string printed = testing::internal::GetCapturedStdout();
    if (testing::Test::HasFailure())
        std::fputs(printed.c_str(), stdout);
    EXPECT_GT(errorsSeen, 500);
    s.env->stepHook = nullptr;
}

// Procedures that call themselves through every looping operator, procedures and dictionaries
// that hold themselves, and chains nested far deeper than any C stack: each run ends, with the
// exec and dictionary stacks back where they were. At the exec stack's limit exec, if and ifelse
// refuse with their operands back (the error itself has no room for its handler and is dropped).
TEST(PsOperators, ProgramsThatWouldRecurseEnd)
{
    Ops s;
    const Case cases[] = {
        {"/x { x } def x 1", "1"},
        {"/e { /e load exec } def e 1", "{/e load exec} 1"},
        {"/i { true { i } if } def i 1", "true {i} 1"},
        {"/j { true { j } { } ifelse } def j 1", "true {j} {} 1"},
        {"/s { 0 } def /s load 0 /s load put /s load bind length", "1"},
        {"/s load 0 get /s load eq", "true"},
        {"/s load { pop } forall s length", "1"},
        {"/t [ 0 ] def t 0 t put t { pop } forall t length", "1"},
        {"/d 1 dict def d /d d put d { pop pop } forall d length", "1"},
        {"/a { 0 } def 100000 { [ /a load ] cvx /a exch def } repeat /a load bind length /a 0 def", "1"},
        {"/c [ 0 ] def 100000 { /c [ c ] def } repeat /c 0 def 2", "2"},
        // Cycles that nothing reaches any more are freed with the environment.
        {"/u [ 0 ] def u 0 u put /u 0 def 1 dict dup /self exch put 3", "3"},
    };
    s.check(cases);
    // Each level holds an exec entry: at the exec stack's limit the operator refuses (the error
    // itself is dropped there, its handler having no room), and the levels unwind.
    const char *const recursive[] = {
        "/p { { p } stopped } def p", "/r { 1 { r } repeat } def r",
        "/f { [1] { pop f } forall } def f", "/g { 0 1 1 { pop g } for } def g",
    };
    for (const char *program : recursive) {
        setBudget(s.env, 10000000);
        s.run(program);
        EXPECT_EQ(s.env->halted, 0) << program;
        EXPECT_EQ(PS_Stack_Height(s.env->execStack), 0) << program;
        EXPECT_EQ(PS_Stack_Height(s.env->dictStack), 2) << program;
    }
    s.env->stepHook = nullptr;
}

// A push onto the full exec stack would be dropped, and the nested run would run the caller's
// entries as the procedure: each operator that pushes refuses with its operands in place.
TEST(PsOperators, FullExecStackGivesLimitcheck)
{
    Ops s;
    const struct {
        const char *operands;
        PS_Operator_Function f;
    } cases[] = {
        {"{ 1 }", PS_Function_loop},          {"0 1 2 { 1 }", PS_Function_for},
        {"3 { 1 }", PS_Function_repeat},      {"[1 2] { 1 }", PS_Function_forall},
        {"{ 1 }", PS_Function_stopped},       {"{ 1 }", PS_Function_exec},
        {"true { 1 }", PS_Function_if},       {"false { 1 } { 2 }", PS_Function_ifelse},
        {"(x.ps)", PS_Function_run},
    };
    for (const auto &c : cases) {
        const std::string before = s.run(c.operands);
        PS_Item *marker = held(PS_Create_Null_Item(s.env));
        while (!PS_Exec_Full(s.env))
            PS_Push_Exec(s.env, marker);
        EXPECT_EQ(errorName(s.env, c.f(s.env)), "limitcheck") << c.operands;
        EXPECT_EQ(s.stack(), before) << c.operands;
        EXPECT_EQ(PS_Stack_Height(s.env->execStack), 250) << c.operands;
        EXPECT_EQ(PS_Get_Exec(s.env, 1), marker) << c.operands;
        PS_Clear_Exec_Stack(s.env);
        PS_Release_Item(s.env, &marker);
    }
    // An error raised then is dropped, not run through a handler that cannot be pushed.
    PS_Item *marker = held(PS_Create_Null_Item(s.env));
    while (!PS_Exec_Full(s.env))
        PS_Push_Exec(s.env, marker);
    PS_Clear_Operand_Stack(s.env);
    PS_Push_Operand(s.env, marker);
    PS_Handle_Error(s.env, PS_Error(s.env, "typecheck"));
    EXPECT_EQ(s.stack(), "");
    EXPECT_EQ(PS_Stack_Height(s.env->execStack), 250);
    PS_Clear_Exec_Stack(s.env);
    PS_Release_Item(s.env, &marker);
}

// Loops of 10^8 passes under the step budget of a conversion end when the budget does; so do
// endless loops of operators whose work grows with their operands, which count that work.
TEST(PsOperators, LongLoopsEndWithTheBudget)
{
    Ops s;
    for (const char *program : {"0 1 100000000 { pop } for", "{ } loop", "100000000 { 1 pop } repeat",
                                "1 0 0 { pop } for", "/p { p p } def p",
                                "/q { { q } loop } def q", "{ 65535 array pop } loop",
                                "/s 65534 string def { s (x) search pop pop } loop",
                                "/a 65535 array def { a a eq pop a bind pop } loop"}) {
        setBudget(s.env, 200000);
        s.run(program);
        EXPECT_EQ(s.env->halted, 1) << program;
        EXPECT_EQ(PS_Stack_Height(s.env->execStack), 0) << program;
    }
    s.env->stepHook = nullptr;
    s.env->halted = 0;
}

// 10^6 procedures nested in a file, each run by stopped, and 10^5 run by loop: far more than
// the stacks hold.
TEST(PsOperators, DeeplyNestedFileEnds)
{
    Ops s;
    const std::string path = processScratch() + "/nested.ps";
    if (FILE *f = std::fopen(path.c_str(), "w")) {
        const int n = 1000000, m = 100000;
        for (int i = 0; i < n; ++i)
            std::fputs("{ ", f);
        for (int i = 0; i < n; ++i)
            std::fputs("} stopped ", f);
        for (int i = 0; i < m; ++i)
            std::fputs("{ ", f);
        std::fputs("exit ", f);
        for (int i = 0; i < m; ++i)
            std::fputs("} loop ", f);
        std::fputs("\n", f);
        std::fclose(f);
    }
    // Each closing brace that finds no marker searches the 2000 operands: that work counts
    // against the budget, which ends the run before the file does.
    setBudget(s.env, 20000000);
    s.run("(" + path + ") run clear 5");
    s.env->stepHook = nullptr;
    EXPECT_EQ(s.env->halted, 1);
    EXPECT_EQ(PS_Stack_Height(s.env->execStack), 0);
    // The unclosed braces leave procedures being collected until the reset.
    s.env->halted = 0;
    PS_Reset(&s.env);
    EXPECT_EQ(s.run("1 2 add"), "3");
    std::remove(path.c_str());
}
