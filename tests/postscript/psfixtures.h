#pragma once
// An interpreter environment for one test, checked to give back every byte it took from
// VM_UTIL, and helpers to capture what the interpreter prints.
#include "psdict.h"
#include "psenv.h"
#include "pserror.h"
#include "psexec.h"
#include "psgstate.h"
#include "psinit.h"
#include "psitem.h"
#include "psopcodes.h"
#include "pseps.h"
#include "vmutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// A scratch folder of this test process alone, made on first use and removed at its exit: two
// builds running the tests at once never write into each other's files.
struct ProcessScratch {
    std::string dir;
    ProcessScratch()
    {
        char name[] = "/tmp/kyv-pstest-XXXXXX";
        if (mkdtemp(name))
            dir = name;
    }
    ~ProcessScratch()
    {
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
};
inline const std::string &processScratch()
{
    static const ProcessScratch scratch;
    EXPECT_FALSE(scratch.dir.empty()) << "no scratch folder";
    return scratch.dir;
}

// Counts VM_UTIL's bytes from construction; the test fails when they do not come back.
struct VmBalance {
    int64_t start = VM_Bytes_Used();
    ~VmBalance()
    {
        VM_Set_Fail_After(0);
        EXPECT_EQ(VM_Bytes_Used(), start) << "bytes of VM_UTIL not given back";
    }
};

struct EnvFixture {
    VmBalance balance;
    PS_Environment *env = PS_Create_Environment();
    ~EnvFixture() { PS_Destroy_Environment(&env); }
};

// An item with one reference held by the test.
inline PS_Item *held(PS_Item *item)
{
    PS_Ref_Item(item);
    return item;
}

inline std::string handlerText(PS_Item *handler)
{
    if (!handler || handler->type != PS_TYPE_STRING)
        return "";
    const PS_String t = PS_String_Text(handler);
    return std::string(t.data() ? t.data() : "", t.length());
}

// The error a call gave back: the "==" string stands for a name missing from errordict; the
// tests register each name under itself so the name shows.
inline void registerErrorNames(PS_Environment *env)
{
    static const char *const names[] = {"stackunderflow", "typecheck",      "rangecheck",         "undefined",
                                        "dictfull",       "dictstackunderflow", "nocurrentpoint",
                                        "undefinedresult", "VMerror",       "limitcheck",         "invalidaccess",
                                        "unmatchedmark",  "syntaxerror",    "invalidexit",        "stackoverflow",
                                        "dictstackoverflow", "undefinedfilename", "invalidfileaccess", "ioerror",
                                        "invalidfont"};
    for (const char *n : names) {
        PS_Item *v = PS_Create_String_Item(env, PS_String(n));
        PS_Dict_Put_Name(env, env->errordict, PS_String(n), v);
    }
}

// Releases a handler and gives its name ("" for none).
inline std::string errorName(PS_Environment *env, PS_Item *handler)
{
    const std::string name = handler ? handlerText(handler) : "";
    PS_Release_Item(env, &handler);
    return name;
}

inline std::string text(const PS_String &s)
{
    return std::string(s.data() ? s.data() : "", s.length());
}

// A started environment, freed with every cycle it holds.
struct Started {
    VmBalance balance;
    PS_Environment *env = nullptr;
    Started() { PS_Init(&env, "no-such-setup-file.ps", "/nonexistent/"); }
    ~Started() { PS_Release_Environment(&env); }
    // Runs program text and gives the operand stack, bottom first, as text.
    std::string run(const std::string &program)
    {
        PS_Clear_Operand_Stack(env);
        PS_Item *text = PS_Create_String_Item(env, PS_String(program.c_str()));
        PS_Push_Exec(env, text);
        PS_Run(env);
        return stack();
    }
    std::string stack()
    {
        std::string out;
        for (int32_t d = PS_Stack_Height(env->operandStack); d >= 1; --d) {
            const PS_Item *i = PS_Get_Operand(env, d);
            if (!out.empty())
                out += ' ';
            out += describe(i);
        }
        return out;
    }
    // Arrays nested deeper than a few levels (or holding themselves) print as "...".
    static std::string describe(const PS_Item *i, int depth = 0)
    {
        char b[64];
        switch (i->type) {
        case PS_TYPE_INTEGER: return std::to_string(i->value.integer);
        case PS_TYPE_REAL: std::snprintf(b, sizeof b, "%gr", double(i->value.real)); return b;
        case PS_TYPE_BOOLEAN: return i->value.boolean ? "true" : "false";
        case PS_TYPE_STRING: return "(" + text(PS_String_Text(i)) + ")";
        case PS_TYPE_NAME: return (i->executable == 1 ? "" : "/") + text(*i->value.name);
        case PS_TYPE_MARK: return "mark";
        case PS_TYPE_ARRAY: {
            if (depth > 8)
                return "...";
            std::string a = i->executable == 1 ? "{" : "[";
            for (int32_t k = 1; k <= PS_Array_Length(i); ++k)
                a += (k > 1 ? " " : "") + describe(PS_Array_Element(i, k), depth + 1);
            return a + (i->executable == 1 ? "}" : "]");
        }
        case PS_TYPE_OpCode: return std::string("--") + PS_Opcode_Name(i->value.opcode) + "--";
        case PS_TYPE_DICT: return "-dict-";
        default: return "?";
        }
    }
};


// Programs and the operand stack they leave, bottom first, as Started::run prints it.
struct ProgramCase {
    const char *program, *stack;
};

// A started environment whose error handlers are the strings of their names: a failing
// operator leaves the operands it put back, the offending command and "(name)".
struct Programs : Started {
    Programs() { registerErrorNames(env); }
    template <size_t N> void check(const ProgramCase (&cases)[N])
    {
        for (const ProgramCase &c : cases) {
            EXPECT_EQ(run(c.program), c.stack) << c.program;
            EXPECT_EQ(PS_Stack_Height(env->execStack), 0) << c.program;
            EXPECT_EQ(PS_Stack_Height(env->dictStack), 2) << c.program;
            // Each case starts from the initial graphics state.
            PS_Function_initgraphics(env);
        }
    }
};
