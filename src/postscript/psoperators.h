#pragma once
// The operator functions the dispatcher reaches by opcode, beside the path, graphics state,
// matrix, path query, file, printing and save operators of their own modules: the operator
// families (control, operand stack, arithmetic, arrays, dictionaries, strings, relations, types
// and conversions, each in its own source file), and the painting and device operators.
#include "psenv.h"

// The operator families the dispatcher reaches by the operator's own name: control, operand
// stack, arithmetic, arrays, dictionaries, strings, relations, types and conversions. and, or,
// not, xor and if are listed apart, since they spell C++ keywords.
#define PS_FAMILY_OPERATORS(X) \
    X(pop) X(exch) X(dup) X(copy) X(index) X(roll) X(clear) X(count) X(cleartomark) X(counttomark) \
    X(add) X(div) X(idiv) X(mod) X(mul) X(sub) X(abs) X(neg) X(ceiling) X(floor) X(round) X(truncate) \
    X(sqrt) X(atan) X(cos) X(sin) X(exp) X(ln) X(log) X(rand) X(srand) X(rrand) \
    X(array) X(length) X(get) X(put) X(getinterval) X(putinterval) X(aload) X(astore) X(forall) \
    X(dict) X(maxlength) X(begin) X(end) X(def) X(load) X(store) X(known) X(where) X(currentdict) \
    X(countdictstack) X(dictstack) X(bind) \
    X(string) X(anchorsearch) X(search) X(token) \
    X(eq) X(ne) X(ge) X(gt) X(le) X(lt) X(bitshift) \
    X(exec) X(ifelse) X(loop) X(for) X(repeat) X(exit) X(stop) X(stopped) X(countexecstack) \
    X(execstack) X(quit) X(start) \
    X(type) X(cvlit) X(cvx) X(xcheck) X(executeonly) X(noaccess) X(readonly) X(rcheck) X(wcheck) X(cvi) \
    X(cvn) X(cvr) X(cvrs) X(cvs)
#define PS_FAMILY_DECLARATION(name) PS_Item *PS_Function_##name(PS_Environment *env);
PS_FAMILY_OPERATORS(PS_FAMILY_DECLARATION)
#undef PS_FAMILY_DECLARATION
PS_Item *PS_Function_and(PS_Environment *env);
PS_Item *PS_Function_or(PS_Environment *env);
PS_Item *PS_Function_not(PS_Environment *env);
PS_Item *PS_Function_xor(PS_Environment *env);
PS_Item *PS_Function_if(PS_Environment *env);
PS_Item *PS_Function_errordict(PS_Environment *env);
PS_Item *PS_Function_systemdict(PS_Environment *env);
PS_Item *PS_Function_userdict(PS_Environment *env);
PS_Item *PS_Function_procset(PS_Environment *env);
// Pops a string operand and releases it; no operator reaches it.
PS_Item *PS_Discard_String(PS_Environment *env);
// Rotates the top n operands by j places towards the top, in place.
void PS_Roll_Stack(PS_Environment *env, int32_t n, int32_t j);
PS_Item *PS_Function_braceright(PS_Environment *env);
PS_Item *PS_Function_bracketright(PS_Environment *env);

PS_Item *PS_Function_erasepage(PS_Environment *env);
PS_Item *PS_Function_fill(PS_Environment *env);
PS_Item *PS_Function_eofill(PS_Environment *env);
PS_Item *PS_Function_stroke(PS_Environment *env);
PS_Item *PS_Function_image(PS_Environment *env);
PS_Item *PS_Function_imagemask(PS_Environment *env);
PS_Item *PS_Function_showpage(PS_Environment *env);
// The image, page and device operators (psdevice.cpp).
PS_Item *PS_Function_nulldevice(PS_Environment *env);
PS_Item *PS_Function_FontDirectory(PS_Environment *env);
// The charstring, font and text operators until the font code comes.
PS_Item *PS_Function_Font_Code(PS_Environment *env);
// What an opcode without an operator function of its own answers.
PS_Item *PS_Function_Not_Built(PS_Environment *env);
// Gives a built-in opcode its operator function: the font and text operators live in a library
// above the core, which registers them here (opcodes 2 to 261; others are ignored).
void PS_Register_Opcode_Function(int32_t opcode, PS_Operator_Function function);
