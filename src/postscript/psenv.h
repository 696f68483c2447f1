#pragma once
// The interpreter environment: every interpreter function takes it first. It holds the
// dictionaries, the stacks, the current graphics state, the loop flags and the capture lists.
#include "psitem.h"

#include "tgfrecords.h"

struct PS_File_Record;

struct PS_Environment {
    PS_Item *errordict;
    PS_Item *systemdict;
    PS_Item *userdict;
    PS_Item *FontDirectory;
    PS_Item *procsetdict;
    PS_Item *loadedResources;
    PS_Item *operandStack;
    PS_Item *charstringStack;
    PS_Item *dictStack;
    PS_Item *execStack;
    PS_Item *gstateStack;
    PS_Item *currentGState;
    float charMetrics[6];
    float defaultMatrix[9];
    PS_String currentFileName;
    PS_String currentFontName;
    VM_Heap heap;
    uint8_t trace;
    uint8_t dsc;
    PS_String resourceDirectory;
    PS_String tokenBuffer;
    uint8_t inStopped;
    uint8_t stop;
    uint8_t exit;
    int32_t procedureDepth;
    TGF_Signet *captureSignet;
    TGF_Signet_Node *capturedSignets;
    float BoundingBox[4];
    int32_t captureCounter;
    // Points in the captured Signets, against the conversion's limit.
    int32_t capturedPoints;
    // Set by a capture that ends the run (too many points, a coordinate that is not a number):
    // the conversion's status.
    int32_t captureStatus;
    PS_Item *blackGeneration;
    PS_Item *undercolorRemoval;
    void (*progressHook)(int percentage, PS_File_Record *file);
    void (*stepHook)();
    // Set once a step budget is spent: every run ends at once and the exec stack stays empty.
    uint8_t halted;
    // Where set, counts many steps of work at once, as that many calls of stepHook would
    // (PS_Charge_Work), while stepHook is still the one it was set beside (workStepHook).
    void (*workHook)(PS_Environment *env, int64_t steps);
    void (*workStepHook)();
    // The array bodies and dictionaries made in this environment that are still alive.
    PS_Array_Body *liveArrays;
    PS_Dict *liveDicts;
    // The name of the error raised last (a static text).
    const char *errorName;
    // Where set, told of every error that no stopped context catches, before its handler runs,
    // with the offending command on top of the operands.
    void (*errorHook)(PS_Environment *env, const char *name);
};

// A new environment record with its dictionaries, stacks and graphics state at the sizes of the
// record's table and every other field at its initial value; nothing is entered into the
// dictionaries (start-up fills them). None when memory is short.
PS_Environment *PS_Create_Environment();
// Frees the record only, not the items it refers to.
void PS_Free_Environment(PS_Environment **env);
// Releases every item of the environment, its captured Signets, then the record.
void PS_Destroy_Environment(PS_Environment **env);

PS_HOT_INLINE void PS_Push_Operand(PS_Environment *env, PS_Item *item) { PS_Push_Stack(env->operandStack, item); }
PS_HOT_INLINE PS_Item *PS_Pop_Operand(PS_Environment *env) { return PS_Pop_Stack(env->operandStack); }
PS_HOT_INLINE PS_Item *PS_Get_Operand(PS_Environment *env, int32_t depth) { return PS_Get_Stack_Item(env->operandStack, depth); }
PS_HOT_INLINE void PS_Push_Exec(PS_Environment *env, PS_Item *item) { PS_Push_Stack(env->execStack, item); }
PS_HOT_INLINE PS_Item *PS_Pop_Exec(PS_Environment *env) { return PS_Pop_Stack(env->execStack); }
PS_HOT_INLINE PS_Item *PS_Get_Exec(PS_Environment *env, int32_t depth) { return PS_Get_Stack_Item(env->execStack, depth); }
void PS_Push_Dict(PS_Environment *env, PS_Item *item);
PS_Item *PS_Pop_Dict(PS_Environment *env);
PS_HOT_INLINE PS_Item *PS_Get_Dict(PS_Environment *env, int32_t depth) { return PS_Get_Stack_Item(env->dictStack, depth); }
void PS_Push_GState_Stack(PS_Environment *env, PS_Item *item);
PS_Item *PS_Pop_GState_Stack(PS_Environment *env);
void PS_Clear_Operand_Stack(PS_Environment *env);
void PS_Clear_Exec_Stack(PS_Environment *env);
void PS_Clear_Dict_Stack(PS_Environment *env);
void PS_Clear_GState_Stack(PS_Environment *env);
void PS_Clear_Charstring_Stack(PS_Environment *env);
PS_GState *PS_Current_GState(PS_Environment *env);

// The names of the other listing of the same primitives.
inline void PS_Push_T1(PS_Environment *env, PS_Item *item) { PS_Push_Stack(env->charstringStack, item); }
inline PS_Item *PS_Pop_T1(PS_Environment *env) { return PS_Pop_Stack(env->charstringStack); }
inline PS_Item *PS_Get_T1(PS_Environment *env, int32_t depth) { return PS_Get_Stack_Item(env->charstringStack, depth); }
inline void PS_Clear_T1(PS_Environment *env) { PS_Clear_Charstring_Stack(env); }
inline void PS_Clear_Operands(PS_Environment *env) { PS_Clear_Operand_Stack(env); }
inline void PS_Clear_Exec(PS_Environment *env) { PS_Clear_Exec_Stack(env); }
inline void PS_Push_Dict_Stack(PS_Environment *env, PS_Item *item) { PS_Push_Dict(env, item); }
inline PS_Item *PS_Pop_Dict_Stack(PS_Environment *env) { return PS_Pop_Dict(env); }
inline PS_Item *PS_Get_Dict_Stack(PS_Environment *env, int32_t depth) { return PS_Get_Dict(env, depth); }
inline void PS_Push_Graphics(PS_Environment *env, PS_Item *item) { PS_Push_GState_Stack(env, item); }
inline PS_Item *PS_Pop_Graphics(PS_Environment *env) { return PS_Pop_GState_Stack(env); }
inline void PS_Clear_Graphics(PS_Environment *env) { PS_Clear_GState_Stack(env); }
inline PS_GState *PS_Current_Graphics_State(PS_Environment *env) { return PS_Current_GState(env); }

// Small numeric primitives.
float PS_MTH_Random(uint32_t *state);
inline double PS_MTH_Sign(double x) { return x >= 0 ? 1 : -1; }
inline float PS_MTH_Sign_Float(float x) { return x > 0 ? 1.0f : -1.0f; }
float PS_Gray_Of_RGB(float r, float g, float b);
inline float PS_Average_Color(float r, float g, float b) { return PS_Gray_Of_RGB(r, g, b); }
uint8_t PS_Eexec_Decrypt(uint8_t cipher, uint16_t *key);
inline uint8_t PS_Decrypt_Byte(uint8_t cipher, uint16_t *key) { return PS_Eexec_Decrypt(cipher, key); }
inline int32_t PS_Pack_RGB(int32_t r, int32_t g, int32_t b) { return (r & 255) | (g & 255) << 8 | (b & 255) << 16; }
bool PS_MTH_Equal_Floats(const float *a, const float *b, int n);
bool PS_MTH_Equal_Doubles(const double *a, const double *b, int n);
PS_Item *PS_Null_Function(PS_Environment *env);
