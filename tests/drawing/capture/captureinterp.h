#pragma once
// An interpreter whose painting operators are a capture, bound as the EPS conversion binds one, and
// a run of a program text in it. The environment goes with its Signets.
#include "psdict.h"
#include "psexec.h"
#include "pseps.h"
#include "psinit.h"
#include "pspath.h"
#include "tgfcapture.h"
#include "tgfgeometry.h"

#include <initializer_list>
#include <string>
#include <utility>

struct CaptureInterp {
    PS_Environment *env = nullptr;
    // The operators named, each bound to its function.
    CaptureInterp(std::initializer_list<std::pair<const char *, PS_Operator_Function>> ops)
    {
        TGF_Register_Drawing_Services();
        PS_Init(&env, "/nonexistent/none.ps", "");
        PS_Push_Dict(env, env->systemdict);
        for (const auto &[name, f] : ops) {
            PS_Item *e = PS_Set_Operator_Function(env, PS_String(name), f);
            PS_Release_Item(env, &e);
        }
        PS_Item *d = PS_Pop_Dict(env);
        PS_Release_Item(env, &d);
    }
    // stroke, fill and eofill all bound to one capture.
    explicit CaptureInterp(PS_Operator_Function op) : CaptureInterp({{"stroke", op}, {"fill", op}, {"eofill", op}}) {}
    ~CaptureInterp()
    {
        TGF_Release_Signet(&env->captureSignet);
        TGF_Delete_Signet_List(&env->capturedSignets, nullptr);
        PS_Release_Environment(&env);
    }
    CaptureInterp(const CaptureInterp &) = delete;
    CaptureInterp &operator=(const CaptureInterp &) = delete;
    void run(const std::string &program)
    {
        PS_Item *text = PS_Create_String_Item(env, PS_String(program.c_str()));
        PS_Ref_Item(text);
        text->executable = 1;
        PS_Push_Exec(env, text);
        PS_Release_Item(env, &text);
        PS_Run(env);
    }
};
