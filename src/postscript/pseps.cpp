#include "pseps.h"

#include "psconfine.h"
#include "psdict.h"
#include "psexec.h"
#include "psfile.h"
#include "psinit.h"
#include "tgfboxes.h"
#include "tgfservices.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

PS_Environment *PS_Program_Environment = nullptr;

namespace {

constexpr int64_t kDefaultBudget = 100000000;
int64_t budget = kDefaultBudget;
int64_t steps = 0;

void countStep()
{
    if (++steps > budget)
        PS_Halt(PS_Program_Environment);
}

int16_t outlineType(int32_t captured)
{
    switch (captured) {
    case TGF_POINT_START: return 12;
    case TGF_POINT_CORNER: return 13;
    case TGF_POINT_CURVE: return 14;
    case TGF_POINT_TANGENT: return 15;
    default: return 0;
    }
}

// Empties every dictionary and array reachable from the environment, so that one holding itself
// (systemdict's own entry, a program's dictionary defined into itself) is freed with the rest.
void breakCycles(PS_Environment *env)
{
    std::vector<PS_Item *> pending;
    std::unordered_set<const void *> seen;
    auto visit = [&](PS_Item *item) {
        if (!item)
            return;
        const void *body = item->type == PS_TYPE_DICT    ? static_cast<const void *>(item->value.dict)
                           : item->type == PS_TYPE_ARRAY ? static_cast<const void *>(
                                                               item->value.array ? item->value.array->body : nullptr)
                                                         : nullptr;
        if (body && seen.insert(body).second)
            pending.push_back(item);
    };
    PS_Item *roots[] = {env->errordict, env->systemdict, env->userdict, env->FontDirectory, env->procsetdict,
                        env->loadedResources, env->blackGeneration, env->undercolorRemoval};
    for (PS_Item *r : roots)
        visit(r);
    for (PS_Item *stack : {env->operandStack, env->dictStack, env->execStack, env->gstateStack})
        for (int32_t d = 1; d <= PS_Stack_Height(stack); ++d)
            visit(PS_Get_Stack_Item(stack, d));
    std::vector<PS_Item *> held;
    while (!pending.empty()) {
        PS_Item *item = pending.back();
        pending.pop_back();
        if (item->type == PS_TYPE_DICT) {
            PS_Dict *d = item->value.dict;
            for (int32_t i = 0; i < d->capacity; ++i) {
                visit(d->keys[i]);
                visit(d->values[i]);
            }
        } else {
            PS_Array_Body *b = item->value.array->body;
            for (int32_t i = 0; i < b->count; ++i)
                visit(b->slots[i]);
        }
        PS_Ref_Item(item);
        held.push_back(item);
    }
    // Emptied only after the walk: every item found stays alive through the test's reference.
    for (PS_Item *item : held) {
        if (item->type == PS_TYPE_DICT) {
            PS_Dict *d = item->value.dict;
            for (int32_t i = 0; i < d->capacity; ++i) {
                PS_Release_Item(env, &d->keys[i]);
                PS_Release_Item(env, &d->values[i]);
            }
            d->used = 0;
        } else {
            PS_Array_Body *b = item->value.array->body;
            for (int32_t i = 0; i < b->count; ++i)
                PS_Release_Item(env, &b->slots[i]);
        }
    }
    for (PS_Item *item : held)
        PS_Release_Item(env, &item);
}

} // namespace

void PS_Release_Environment(PS_Environment **env)
{
    if (!env || !*env)
        return;
    breakCycles(*env);
    PS_Lookup_Changed();
    PS_Destroy_Environment(env);
}

void PS_EPS_Free_Environment()
{
    PS_Release_Environment(&PS_Program_Environment);
}

void PS_EPS_Set_Step_Budget(int64_t n)
{
    budget = n > 0 ? n : kDefaultBudget;
}

void PS_EPS_Init_Header(float *header)
{
    header[1] = 21;
    header[2] = 3;
    header[3] = 32000;
    header[4] = 0;
    header[5] = 12;
    header[6] = 1;
    header[7] = 0;
    header[16] = 1;
    header[18] = 2;
}

void PS_EPS_Run_File(const char *fileName)
{
    PS_Environment *env = PS_Program_Environment;
    if (!env)
        return;
    TGF_Release_Signet(&env->captureSignet);
    TGF_Delete_Signet_List(&env->capturedSignets, nullptr);
    env->capturedPoints = 0;
    PS_String path;
    PS_Merge_Path(path, PS_String(fileName ? fileName : ""), PS_String(""));
    // The path goes into a string token whole: its backslashes and parentheses are escaped.
    std::string program = "/tmpuser 200 dict def tmpuser begin (";
    for (int32_t i = 0; i < path.length(); ++i) {
        const char c = path.data()[i];
        if (c == '\\' || c == '(' || c == ')')
            program += '\\';
        program += c;
    }
    program += ") run end";
    PS_Item *text = PS_Create_String_Item(env, PS_String(program.c_str()));
    PS_Ref_Item(text);
    PS_Push_Exec(env, text);
    PS_Release_Item(env, &text);
    PS_Run(env);
    PS_Reset(&env);
}

int PS_EPS_Add_Contour(const TGF_Contour *c, float *header, int16_t *types, float *x, float *y)
{
    const int32_t n = c->kind == TGF_KIND_POINTS && c->data ? c->N : 0;
    if (int64_t(header[7]) + n >= PS_EPS_MAX_POINTS)
        return 1;
    const TGF_Point *p = static_cast<const TGF_Point *>(c->data);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t at = int32_t(header[7]);
        const int16_t t = outlineType(p[i].type);
        if (t) {
            types[at] = t;
            x[at] = p[i].x;
            y[at] = p[i].y;
        }
        header[7] += 1;
    }
    header[1] += float(2 * (n + 3));
    header[18] += 6;
    return 0;
}

int PS_EPS_Add_Contour_Tree(const TGF_Contour *level, float *header, int16_t *types, float *x, float *y)
{
    // Levels are walked with a stack of our own, so a deep tree never deepens the call stack; the
    // children of a contour come before its next sibling, and each chain keeps its own count.
    struct Place {
        const TGF_Contour *contour;
        int32_t count;
    };
    std::vector<Place> pending{{level, 0}};
    while (!pending.empty()) {
        Place p = pending.back();
        pending.pop_back();
        for (const TGF_Contour *c = p.contour; c; c = c->next) {
            if (PS_EPS_Add_Contour(c, header, types, x, y))
                return 1;
            if (++p.count >= PS_EPS_MAX_CONTOURS)
                return 1;
            if (c->children) {
                if (c->next)
                    pending.push_back({c->next, p.count});
                pending.push_back({c->children, 0});
                break;
            }
        }
    }
    return 0;
}

int PS_EPS_Collect_Points(float *header, int16_t *types, float *x, float *y)
{
    PS_Environment *env = PS_Program_Environment;
    for (const TGF_Signet_Node *n = env ? env->capturedSignets : nullptr; n; n = n->next)
        if (n->signet && PS_EPS_Add_Contour_Tree(n->signet->contours, header, types, x, y))
            return 1;
    return 0;
}

int PS_Convert_EPS(const char *fileName, float *header, int16_t *types, float *x, float *y, int32_t capacity)
{
    int16_t *wt = nullptr;
    float *wx = nullptr, *wy = nullptr;
    const int32_t typeBytes = PS_EPS_MAX_POINTS * int32_t(sizeof(int16_t));
    const int32_t floatBytes = PS_EPS_MAX_POINTS * int32_t(sizeof(float));
    VM_New(typeBytes, &wt);
    VM_New(floatBytes, &wx);
    VM_New(floatBytes, &wy);
    auto freeBuffers = [&] {
        VM_Delete(typeBytes, &wt);
        VM_Delete(floatBytes, &wx);
        VM_Delete(floatBytes, &wy);
    };
    if (!wt || !wx || !wy) {
        freeBuffers();
        return 17;
    }
    PS_EPS_Init_Header(header);
    // The earlier conversion's environment goes: nothing of it is used again.
    PS_EPS_Free_Environment();
    PS_Init(&PS_Program_Environment, "PS_SETUP.PS", "");
    PS_Environment *env = PS_Program_Environment;
    int status = 0;
    if (env) {
        PS_Push_Dict(env, env->systemdict);
        const TGF_Services *services = TGF_Registered_Services();
        if (services && services->captureFill)
            for (const char *name : {"stroke", "fill", "eofill"}) {
                PS_Item *e = PS_Set_Operator_Function(env, PS_String(name), services->captureFill);
                PS_Release_Item(env, &e);
            }
        PS_Item *d = PS_Pop_Dict(env);
        PS_Release_Item(env, &d);
        steps = 0;
        env->halted = 0;
        env->stepHook = countStep;
        // The drawing reads what belongs to it and changes no file.
        PS_Confine_Files(env, fileName);
        PS_EPS_Run_File(fileName);
        PS_Confine_Files(env, nullptr);
        env->stepHook = nullptr;
        env->halted = 0;
        status = PS_EPS_Collect_Points(header, wt, wx, wy);
    }
    for (TGF_Signet_Node *n = env ? env->capturedSignets : nullptr; n; n = n->next)
        TGF_Signet_Bounds(n->signet);
    TGF_Box box;
    TGF_List_Bounds(env ? env->capturedSignets : nullptr, &box);
    if (header[7] > float(capacity)) {
        freeBuffers();
        if (env) {
            TGF_Release_Signet(&env->captureSignet);
            TGF_Delete_Signet_List(&env->capturedSignets, nullptr);
        }
        return 17;
    }
    const int32_t n = int32_t(header[7]);
    std::memcpy(types, wt, size_t(n) * sizeof(int16_t));
    std::memcpy(x, wx, size_t(n) * sizeof(float));
    std::memcpy(y, wy, size_t(n) * sizeof(float));
    header[9] = box.XMin;
    header[10] = box.XMax - box.XMin;
    header[11] = 0;
    header[8] = header[9] + header[10] + header[11];
    header[12] = box.XMin;
    header[13] = box.XMax;
    header[14] = box.YMin;
    header[15] = box.YMax;
    if (env) {
        TGF_Release_Signet(&env->captureSignet);
        TGF_Delete_Signet_List(&env->capturedSignets, nullptr);
    }
    freeBuffers();
    if (status != 0)
        std::printf("Returning Converter status of %d\n", status);
    return status;
}
