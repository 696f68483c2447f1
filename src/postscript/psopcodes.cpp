/*
 * Keeps one array of operator names indexed by opcode and answers lookups from it: opcode to name,
 * opcode to printable code name, and name back to opcode. A string's position is its opcode, so
 * the array and the constants of the header have to agree. The code names are derived from the
 * array on the first request and then kept. PS_Define_Operators walks the same array to bind an
 * executable operator item to each name in a dictionary, with break added as a second name for
 * exit.
 */
#include "psopcodes.h"

#include "psdict.h"
#include "pserror.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Opcode order from 2; one group per family.
const char *const names[] = {
    "", "",
    "pop", "exch", "dup", "copy", "index", "roll", "clear", "count", "cleartomark", "counttomark",
    "add", "div", "idiv", "mod", "mul", "sub", "abs", "neg", "ceiling", "floor", "round", "truncate", "sqrt",
    "atan", "cos", "sin", "exp", "ln", "log", "rand", "srand", "rrand",
    "array", "length", "get", "put", "getinterval", "putinterval", "aload", "astore", "forall",
    "dict", "maxlength", "begin", "end", "def", "load", "store", "known", "where", "currentdict",
    "countdictstack", "dictstack", "errordict", "systemdict", "userdict",
    "string", "anchorsearch", "search", "token",
    "eq", "ne", "ge", "gt", "le", "lt", "and", "not", "or", "xor", "bitshift",
    "exec", "if", "ifelse", "loop", "for", "repeat", "exit", "stop", "stopped", "countexecstack", "execstack",
    "quit", "start",
    "type", "cvlit", "cvx", "xcheck", "executeonly", "noaccess", "readonly", "rcheck", "wcheck", "cvi", "cvn",
    "cvr", "cvrs", "cvs",
    "epsfrun",
    "file", "closefile", "deletefile", "renamefile", "read", "write", "readhexstring", "writehexstring",
    "readstring", "writestring", "readline", "bytesavailable", "flush", "flushfile", "resetfile", "status",
    "run", "currentfile",
    "=", "==", "print", "stack", "pstack", "echo",
    "save", "restore", "vmstatus",
    "bind",
    "}", "]",
    "usertime",
    "gsave", "grestore", "grestoreall", "initgraphics", "setlinewidth", "currentlinewidth", "setlinecap",
    "currentlinecap", "setlinejoin", "currentlinejoin", "setmiterlimit", "currentmiterlimit", "setdash",
    "currentdash", "setflat", "currentflat", "setgray", "currentgray", "sethsbcolor", "currenthsbcolor",
    "setrgbcolor", "currentrgbcolor", "setscreen", "currentscreen", "settransfer", "currenttransfer",
    "setblackgeneration", "currentblackgeneration", "setcmykcolor", "currentcmykcolor", "setcolorscreen",
    "currentcolorscreen", "setcolortransfer", "currentcolortransfer", "setundercolorremoval",
    "currentundercolorremoval",
    "matrix", "initmatrix", "identmatrix", "defaultmatrix", "currentmatrix", "setmatrix", "translate", "scale",
    "rotate", "concat", "concatmatrix", "transform", "dtransform", "itransform", "idtransform", "invertmatrix",
    "newpath", "currentpoint", "moveto", "lineto", "rmoveto", "rlineto", "arc", "arcn", "curveto", "arcto",
    "rcurveto", "closepath",
    "flattenpath", "reversepath", "strokepath", "charpath", "clippath", "pathbbox", "pathforall", "initclip",
    "clip", "eoclip",
    "hstem", "vstem", "vmoveto", "hlineto", "vlineto", "callsubr", "hsbw", "hmoveto", "rrcurveto", "vhcurveto",
    "hvcurveto", "dotsection", "vstem3", "hstem3", "seac", "sbw", "callothersubr", "setcurrentpoint", "eexec",
    "type1fontlibrary", "type1fontread",
    "erasepage", "fill", "eofill", "stroke", "image", "imagemask", "library", "showpage", "copypage",
    "banddevice", "framedevice", "nulldevice", "renderbands",
    "definefont", ".findfont", "scalefont", "makefont", "setfont", "currentfont", "show", "ashow", "widthshow",
    "awidthshow", "kshow", "stringwidth", "FontDirectory", ".StandardEncoding", "cachestatus", "setcachedevice",
    "setcharwidth", "setcachelimit",
    "dumpexec", "dumpoper", "dumpdict",
    ".procset",
};
// Catches an added or dropped name but not two swapped ones: exit must stay at 79, and the symbols
// =, ==, } and ] at 119, 120, 129 and 130, where buildCodeNames writes by number.
static_assert(sizeof(names) / sizeof(names[0]) == PS_OP_LAST + 1, "one name per opcode");

// Unchanged once buildCodeNames has filled it, so the pointers PS_Opcode_Code_Name hands out stay
// valid.
std::string codeNames[PS_OP_LAST + 1];

void buildCodeNames()
{
    // Entry 2 becomes PS_OP_POP in the first run, so a non-empty string there means the work is
    // done.
    if (!codeNames[2].empty())
        return;
    for (int op = 2; op <= PS_OP_LAST; ++op) {
        std::string n = names[op];
        // Without its dot, .findfont gives PS_OP_FINDFONT.
        if (!n.empty() && n[0] == '.')
            n.erase(0, 1);
        // toupper takes only unsigned char values or EOF, hence the cast.
        for (char &c : n)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        codeNames[op] = "PS_OP_" + n;
    }
    // The four symbol entries have to be set after the loop, which gives them names such as
    // PS_OP_=; entries 0 and 1 lie outside its range.
    codeNames[0] = "PS_OP_USER_DEFINED";
    codeNames[1] = "PS_OP_Nop";
    codeNames[119] = "PS_OP_EQUALSIGN";
    codeNames[120] = "PS_OP_EQUALEQUALSIGN";
    codeNames[129] = "PS_OP_BRACERIGHT";
    codeNames[130] = "PS_OP_BRACKETRIGHT";
}

} // namespace

const char *PS_Opcode_Name(int32_t opcode)
{
    return opcode >= 0 && opcode <= PS_OP_LAST ? names[opcode] : "";
}

const char *PS_Opcode_Code_Name(int32_t opcode)
{
    buildCodeNames();
    return opcode >= 0 && opcode <= PS_OP_LAST ? codeNames[opcode].c_str() : "";
}

int32_t PS_Opcode_Of(const char *name)
{
    if (!name || !*name)
        return -1;
    // The array holds only exit at 79, so this second name would not be found by the scan.
    if (std::strcmp(name, "break") == 0)
        return PS_OP_EXIT;
    // The match is exact, so case counts and a leading dot belongs to the name; starting at 2
    // skips the two empty entries.
    for (int op = 2; op <= PS_OP_LAST; ++op)
        if (std::strcmp(names[op], name) == 0)
            return op;
    return -1;
}

void PS_Define_Opcode(const PS_String &name, int32_t opcode, PS_Item *dict, PS_Environment *env)
{
    PS_Item *op = PS_Create_Operator_Item(env, opcode);
    PS_Item *key = PS_Create_Exec_Name_Item(env, name);
    if (op)
        op->executable = 1;
    // These references are held across the put and given up by the two releases at the end.
    PS_Ref_Item(op);
    PS_Ref_Item(key);
    // If either item could not be created, the put is skipped and a VMerror takes its place.
    PS_Item *e = op && key ? PS_Dict_Put(env, dict, key, op) : PS_Error(env, "VMerror");
    if (e) {
        // The error item ends here: a caller sees a failed definition only as this printed line,
        // and PS_Define_Operators goes on with the next name.
        std::printf("(PS_Defin) Define Opcode fatal error !!\n");
        PS_Release_Item(env, &e);
    }
    PS_Release_Item(env, &op);
    PS_Release_Item(env, &key);
}

void PS_Define_Operators(PS_Environment *env, PS_Item *dict)
{
    for (int op = 2; op <= PS_OP_LAST; ++op)
        PS_Define_Opcode(PS_String(names[op]), op, dict, env);
    // Both exit and break now lead to opcode 79.
    PS_Define_Opcode(PS_String("break"), PS_OP_EXIT, dict, env);
}
