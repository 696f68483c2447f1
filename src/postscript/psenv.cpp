/*
 * Builds and tears down the interpreter environment, wraps its stacks, and supplies small numeric
 * helpers. Creation fills a zeroed record and hands it to the destructor if any part could not be
 * made, so a half-built environment takes the same way out as a full one. Teardown empties the
 * stacks, releases the items, breaks what cycles remain, and frees the record last. The dictionary
 * stack has its own wrappers because a change to it can alter what a name resolves to.
 */
#include "psenv.h"

#include "pspath.h"
#include "tgfrecords.h"

#include <cstdio>
#include <cstring>

namespace {

// Holds one reference for the environment field; read-only where the record's table says so.
PS_Item *held(PS_Item *item, int32_t access)
{
    // Null passes through, so creation can make all its items first and test them together.
    if (item) {
        item->access = access;
        PS_Ref_Item(item);
    }
    return item;
}

} // namespace

PS_Environment *PS_Create_Environment()
{
    PS_Environment *env = nullptr;
    VM_New(int32_t(sizeof(PS_Environment)), &env, nullptr);
    if (!env)
        return nullptr;
    // The zeroed record holds empty strings, no heap and flags 0.
    env->charMetrics[0] = 1;
    env->charMetrics[3] = 1;
    env->defaultMatrix[0] = env->defaultMatrix[4] = env->defaultMatrix[8] = 1;
    // Entries 0 and 2 start near the top of the float range and 1 and 3 just above zero, so the
    // box is inverted until something sets it.
    env->BoundingBox[0] = env->BoundingBox[2] = 3.37e38f;
    env->BoundingBox[1] = env->BoundingBox[3] = 8.43e-37f;
    env->errordict = held(PS_Create_Dict_Item(env, 50), 1);
    env->systemdict = held(PS_Create_Dict_Item(env, 2048), 1);
    env->userdict = held(PS_Create_Dict_Item(env, 1536), 0);
    env->FontDirectory = held(PS_Create_Dict_Item(env, 100), 1);
    env->procsetdict = held(PS_Create_Dict_Item(env, 100), 1);
    env->loadedResources = held(PS_Create_Dict_Item(env, 100), 0);
    env->operandStack = held(PS_Create_Stack_Item(env, 2000), 1);
    env->charstringStack = held(PS_Create_Stack_Item(env, 24), 1);
    env->dictStack = held(PS_Create_Stack_Item(env, 100), 1);
    env->execStack = held(PS_Create_Exec_Stack_Item(env, 250), 1);
    env->gstateStack = held(PS_Create_Stack_Item(env, 20), 1);
    env->currentGState = held(PS_Create_GState_Item(env), 0);
    // One test covers every item made above. The destructor copes with the gaps, since fields that
    // were not filled are null.
    if (!env->errordict || !env->systemdict || !env->userdict || !env->FontDirectory || !env->procsetdict ||
        !env->loadedResources || !env->operandStack || !env->charstringStack || !env->dictStack ||
        !env->execStack || !env->gstateStack || !env->currentGState || !PS_Current_GState(env))
        PS_Destroy_Environment(&env);
    return env;
}

void PS_Free_Environment(PS_Environment **env)
{
    if (!env || !*env)
        return;
    VM_Delete(int32_t(sizeof(PS_Environment)), env, nullptr);
}

void PS_Destroy_Environment(PS_Environment **env)
{
    if (!env || !*env)
        return;
    PS_Environment *e = *env;
    PS_Lookup_Changed();
    // The stacks first: what they hold may refer to the dictionaries.
    PS_Item **items[] = {&e->operandStack, &e->charstringStack, &e->execStack, &e->dictStack,
                         &e->gstateStack, &e->currentGState, &e->blackGeneration, &e->undercolorRemoval,
                         &e->errordict, &e->systemdict, &e->userdict, &e->FontDirectory,
                         &e->procsetdict, &e->loadedResources};
    // Two passes are needed: every stack is emptied while all the dictionaries still exist, and
    // only then are the items themselves released.
    for (PS_Item **item : items) {
        if (*item && (*item)->type == PS_TYPE_STACK)
            PS_Clear_Stack(e, *item);
    }
    for (PS_Item **item : items)
        PS_Release_Item(e, item);
    // What is left lives only in cycles (or in a holder outside the environment).
    PS_Break_Live_Cycles(e);
    // Must run before the record is freed, because the lists of live arrays and dictionaries start
    // in it.
    PS_Detach_Live_Values(e);
    TGF_Release_Signet(&e->captureSignet);
    TGF_Delete_Signet_List(&e->capturedSignets, nullptr);
    e->currentFileName.clear();
    e->currentFontName.clear();
    e->resourceDirectory.clear();
    e->tokenBuffer.clear();
    PS_Free_Environment(env);
}

void PS_Push_Dict(PS_Environment *env, PS_Item *item)
{
    // Each push, pop and clear of the dictionary stack makes this call first. Changing the stack
    // directly through PS_Push_Stack would leave it out.
    PS_Lookup_Changed();
    PS_Push_Stack(env->dictStack, item);
}
PS_Item *PS_Pop_Dict(PS_Environment *env)
{
    PS_Lookup_Changed();
    return PS_Pop_Stack(env->dictStack);
}
void PS_Push_GState_Stack(PS_Environment *env, PS_Item *item) { PS_Push_Stack(env->gstateStack, item); }
PS_Item *PS_Pop_GState_Stack(PS_Environment *env) { return PS_Pop_Stack(env->gstateStack); }
void PS_Clear_Operand_Stack(PS_Environment *env) { PS_Clear_Stack(env, env->operandStack); }
void PS_Clear_Exec_Stack(PS_Environment *env) { PS_Clear_Stack(env, env->execStack); }
void PS_Clear_Dict_Stack(PS_Environment *env)
{
    PS_Lookup_Changed();
    PS_Clear_Stack(env, env->dictStack);
}
void PS_Clear_GState_Stack(PS_Environment *env) { PS_Clear_Stack(env, env->gstateStack); }
void PS_Clear_Charstring_Stack(PS_Environment *env) { PS_Clear_Stack(env, env->charstringStack); }

PS_GState *PS_Current_GState(PS_Environment *env)
{
    // The graphics state is kept in an item of the save type. Its matrix is settled on every
    // fetch, so code that reads the item's value directly misses that step.
    if (!env || !env->currentGState || env->currentGState->type != PS_TYPE_SAVE)
        return nullptr;
    PS_GState *gs = env->currentGState->value.gstate;
    PS_Settle_CTM(gs);
    return gs;
}

float PS_MTH_Random(uint32_t *state)
{
    *state = *state * 69069u + 1u;
    // Divides the new 32-bit state by 2 to the power 32: state 1 becomes 69070 and gives about
    // 0.000016. Rounding to float lets the largest states return exactly 1.0.
    return float(double(*state) / 4294967296.0);
}

float PS_Gray_Of_RGB(float r, float g, float b)
{
    const float gray = float((double(r) + g + b) / 3.0);
    // Means below 0.01 become pure black: 0.02, 0 and 0 average to about 0.0067 and return 0.
    return gray < 0.01f ? 0.0f : gray;
}

uint8_t PS_Eexec_Decrypt(uint8_t cipher, uint16_t *key)
{
    // The high byte of the key masks the cipher byte: key 55665 is 0xD971, so cipher 0xD9 gives 0.
    // The next key depends on the cipher byte, so bytes must be decrypted in order, with one key
    // per stream.
    const uint8_t plain = uint8_t(cipher ^ (*key >> 8));
    *key = uint16_t((uint32_t(cipher) + *key) * 52845u + 22719u);
    return plain;
}

bool PS_MTH_Equal_Floats(const float *a, const float *b, int n)
{
    // Compares bits, not values: 0.0 and -0.0 differ, while identical NaN patterns are equal.
    return std::memcmp(a, b, sizeof(float) * size_t(n)) == 0;
}

bool PS_MTH_Equal_Doubles(const double *a, const double *b, int n)
{
    return std::memcmp(a, b, sizeof(double) * size_t(n)) == 0;
}

PS_Item *PS_Null_Function(PS_Environment *env)
{
    if (!env)
        std::printf("(PS_Image_Font : PS_Null_Function) Environment NIL !!\n");
    // Null is the result for no error, so this can stand in as an operator that does nothing.
    return nullptr;
}
