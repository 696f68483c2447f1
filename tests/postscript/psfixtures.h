#pragma once
// An interpreter environment for one test, checked to give back every byte it took from
// VM_UTIL, and helpers to capture what the interpreter prints.
#include "psdict.h"
#include "psenv.h"
#include "pserror.h"
#include "psitem.h"
#include "vmutil.h"

#include <gtest/gtest.h>

#include <string>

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
    static const char *const names[] = {"stackunderflow", "typecheck",     "rangecheck", "undefined",
                                        "dictfull",       "dictstackunderflow", "nocurrentpoint",
                                        "undefinedresult", "VMerror"};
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
