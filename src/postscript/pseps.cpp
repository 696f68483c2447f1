#include "pseps.h"

#include "psconfine.h"
#include "psdict.h"
#include "psexec.h"
#include "psfile.h"
#include "psinit.h"
#include "psopcodes.h"
#include "pspath.h"
#include "tgfboxes.h"
#include "tgfservices.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

PS_Environment *PS_Program_Environment = nullptr;

namespace {

constexpr int64_t kDefaultBudget = 100000000;
int64_t budget = kDefaultBudget;
int64_t steps = 0;
int startups = 0;
bool budgetSpent = false;
constexpr double kDefaultSeconds = 5;
double seconds = kDefaultSeconds;
std::clock_t started = 0;

void countStep()
{
    // The heap and the processor time are looked at every 4096 steps: a program that keeps
    // memory without many steps (a long path, deep dictionaries) ends as a loop does, and so does
    // one whose steps are slow (an error raised and handled in every one): 10^8 such steps would
    // hold the editor for minutes.
    const bool look = (steps & 4095) == 0;
    const bool heapSpent = look && VM_Bytes_Used() > PS_EPS_MAX_HEAP_BYTES;
    // At the first step the clock was read a moment ago, when the conversion began.
    const bool timeSpent = look && steps > 0 && double(std::clock() - started) > seconds * CLOCKS_PER_SEC;
    if (++steps > budget || heapSpent || timeSpent) {
        budgetSpent = true;
        PS_Halt(PS_Program_Environment);
    }
}

// n steps of countStep at once: between two looks at the heap and the clock, and below the
// budget, a step only counts, so such a run of steps is added in one go.
void countSteps(PS_Environment *env, int64_t n)
{
    while (n > 0 && !env->halted) {
        const int64_t sinceLook = steps & 4095;
        const int64_t quiet = std::min({n, sinceLook ? 4096 - sinceLook : int64_t(0), budget - steps});
        if (quiet > 0) {
            steps += quiet;
            n -= quiet;
        } else {
            countStep();
            --n;
        }
    }
}

PS_EPS_Error_Report errors = {};

void copyText(char *to, size_t size, const char *text, size_t length)
{
    const size_t n = std::min(length, size - 1);
    std::memcpy(to, text, n);
    to[n] = 0;
}

void noteError(PS_Environment *env, const char *name)
{
    if (errors.count++ > 0)
        return;
    const char *n = name ? name : "";
    copyText(errors.name, sizeof errors.name, n, std::strlen(n));
    errors.command[0] = 0;
    // The loop pushes the offending command as an executable name; a literal on top is an operand.
    const PS_Item *top = PS_Get_Operand(env, 1);
    if (top && !top->executable)
        top = nullptr;
    if (top && top->type == PS_TYPE_NAME && top->value.name)
        copyText(errors.command, sizeof errors.command, top->value.name->data() ? top->value.name->data() : "",
                 size_t(std::max<int32_t>(top->value.name->length(), 0)));
    else if (top && top->type == PS_TYPE_OpCode && PS_Opcode_Name(top->value.opcode))
        copyText(errors.command, sizeof errors.command, PS_Opcode_Name(top->value.opcode),
                 std::strlen(PS_Opcode_Name(top->value.opcode)));
    // A name of the program's own may hold any byte: what is shown is text.
    for (char *c = errors.command; *c; ++c)
        if (static_cast<unsigned char>(*c) < 32 || static_cast<unsigned char>(*c) > 126)
            *c = '?';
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

// The start-up's systemdict is kept between conversions: building it (2048 slots, every
// operator) and freeing it again cost more than most glyph drawings take to run. A conversion
// starts again from it only while it is as start-up left it, item for item; the rest of the
// environment is emptied or made anew after each conversion.
// An item's bytes as start-up left them.
struct alignas(16) ItemCopy {
    unsigned char was[sizeof(PS_Item)];
    const PS_Item *at;
};

// A string item's interval and its body's text as start-up left them.
struct TextCopy {
    const PS_Item *at;
    int32_t start, length;
    std::string text;
};

// A systemdict entry: its slot holds the same key and value items (which the slot keeps alive, so
// that they can be compared).
struct EntryCopy {
    int32_t slot;
    const PS_Item *key, *value;
};

// The dictionaries a conversion starts with empty, with the size and access start-up gives them.
struct Root {
    PS_Item *PS_Environment::*field;
    int32_t capacity, access;
};
constexpr Root kRoots[] = {{&PS_Environment::errordict, 50, 1},
                           {&PS_Environment::FontDirectory, 100, 1},
                           {&PS_Environment::procsetdict, 100, 1},
                           {&PS_Environment::loadedResources, 100, 0}};

struct Prebuilt {
    bool kept = false;
    PS_Operator_Function capture = nullptr;
    int32_t used = 0, capacity = 0, userCapacity = 0;
    std::vector<ItemCopy> items;
    std::vector<TextCopy> texts;
    std::vector<EntryCopy> entries;
    // userdict's own entries from start-up, held here while userdict is emptied, and their slots.
    std::vector<PS_Item *> userKeys, userValues;
    std::vector<int32_t> userSlots;
    // Arrays systemdict holds from start-up (the standard encoding, procedures of the font
    // machinery) and the items in them, held here so that a program cannot free them under the
    // comparison, with the slots of their bodies as start-up left them.
    std::vector<PS_Item *> arrays;
    std::vector<PS_Array_Body *> bodies;
    std::vector<std::vector<PS_Item *>> bodySlots;
    // The fields a program can change, as start-up left them.
    float charMetrics[6];
    float defaultMatrix[9];
    float BoundingBox[4];
    uint8_t trace = 0, dsc = 0;
    int32_t captureCounter = 0;
    PS_String currentFileName, currentFontName, resourceDirectory;
};
Prebuilt prebuilt;

bool sameText(const TextCopy &c)
{
    const PS_String_Interval *iv = c.at->value.string;
    if (!iv || !iv->body)
        return c.start < 0;
    const PS_String &t = iv->body->text;
    return iv->start == c.start && iv->length == c.length && size_t(t.length()) == c.text.size() &&
           std::memcmp(t.data(), c.text.data(), c.text.size()) == 0;
}

// Items are compared byte for byte, padding included: they are made zeroed and copied with
// memcpy, so a difference is a change (or, at worst, a needless start-up anew). Hundreds are
// compared after every conversion, two 16-byte words and one 8-byte word each.
typedef uint64_t Words __attribute__((vector_size(16)));
constexpr bool kWordCompare = sizeof(PS_Item) == 40;

bool sameItemBytes(const std::vector<ItemCopy> &items)
{
    if constexpr (!kWordCompare) {
        for (const ItemCopy &c : items)
            if (std::memcmp(c.at, c.was, sizeof(PS_Item)) != 0)
                return false;
        return true;
    }
    Words diff = {0, 0};
    uint64_t last = 0;
    for (const ItemCopy &c : items) {
        const auto *a = reinterpret_cast<const unsigned char *>(c.at);
        Words a0, a1, b0, b1;
        uint64_t a2, b2;
        std::memcpy(&a0, a, 16);
        std::memcpy(&a1, a + 16, 16);
        std::memcpy(&a2, a + 32, 8);
        std::memcpy(&b0, c.was, 16);
        std::memcpy(&b1, c.was + 16, 16);
        std::memcpy(&b2, c.was + 32, 8);
        diff |= (a0 ^ b0) | (a1 ^ b1);
        last |= a2 ^ b2;
    }
    return (diff[0] | diff[1] | last) == 0;
}

bool sameItems(const PS_Environment *env)
{
    const PS_Dict *d = env->systemdict->value.dict;
    bool same = true;
    for (const EntryCopy &e : prebuilt.entries)
        same &= (d->keys[e.slot] == e.key) & (d->values[e.slot] == e.value);
    if (!same)
        return false;
    if (!sameItemBytes(prebuilt.items))
        return false;
    for (const TextCopy &c : prebuilt.texts)
        if (c.at->type != PS_TYPE_STRING || !sameText(c))
            return false;
    return true;
}

// Only items whose whole state the copy holds: composite values other than the two
// dictionaries would need their bodies compared too.
bool copyable(const PS_Environment *env, const PS_Item *item, bool arrays = false)
{
    switch (item->type) {
    case PS_TYPE_ARRAY: {
        const PS_Array_Interval *iv = item->value.array;
        if (!arrays || !iv || !iv->body)
            return false;
        for (int32_t i = 0; i < iv->body->count; ++i)
            if (!iv->body->slots[i] || !copyable(env, iv->body->slots[i]))
                return false;
        return true;
    }
    case PS_TYPE_INTEGER: case PS_TYPE_REAL: case PS_TYPE_BOOLEAN: case PS_TYPE_STRING: case PS_TYPE_NAME:
    case PS_TYPE_OpCode: case PS_TYPE_MARK: case PS_TYPE_NULL:
        return true;
    case PS_TYPE_DICT:
        return item == env->systemdict || item == env->userdict;
    default:
        return false;
    }
}

void copyItem(PS_Item *item)
{
    ItemCopy c;
    std::memcpy(c.was, item, sizeof(PS_Item));
    c.at = item;
    prebuilt.items.push_back(c);
    if (item->type != PS_TYPE_STRING)
        return;
    const PS_String_Interval *iv = item->value.string;
    if (!iv || !iv->body)
        prebuilt.texts.push_back({item, -1, 0, std::string()});
    else
        prebuilt.texts.push_back({item, iv->start, iv->length,
                                  std::string(iv->body->text.data() ? iv->body->text.data() : "",
                                              size_t(iv->body->text.length()))});
}

void dropPrebuilt(PS_Environment *env)
{
    prebuilt.kept = false;
    prebuilt.items.clear();
    prebuilt.texts.clear();
    prebuilt.entries.clear();
    for (PS_Item *&item : prebuilt.userKeys)
        PS_Release_Item(env, &item);
    for (PS_Item *&item : prebuilt.userValues)
        PS_Release_Item(env, &item);
    prebuilt.userKeys.clear();
    prebuilt.userValues.clear();
    prebuilt.userSlots.clear();
    if (env)
        for (PS_Item *&item : prebuilt.arrays)
            PS_Release_Item(env, &item);
    prebuilt.arrays.clear();
    prebuilt.bodies.clear();
    prebuilt.bodySlots.clear();
}

void keepArray(PS_Item *array)
{
    PS_Ref_Item(array);
    prebuilt.arrays.push_back(array);
    PS_Array_Body *body = array->value.array->body;
    if (std::find(prebuilt.bodies.begin(), prebuilt.bodies.end(), body) != prebuilt.bodies.end())
        return;
    prebuilt.bodies.push_back(body);
    prebuilt.bodySlots.emplace_back(body->slots, body->slots + body->count);
    // The items are held too: one that a program puts out of its slot would otherwise be freed
    // before the comparison reads it.
    // Every hold is taken before any copy: an item in several slots is copied with all of them.
    for (int32_t i = 0; i < body->count; ++i) {
        PS_Ref_Item(body->slots[i]);
        prebuilt.arrays.push_back(body->slots[i]);
    }
    for (int32_t i = 0; i < body->count; ++i)
        copyItem(body->slots[i]);
}

// The kept arrays are the only ones left, each body with the items start-up put in it.
bool sameArrays(const PS_Environment *env)
{
    size_t live = 0;
    std::vector<const PS_Array_Body *> kept(prebuilt.bodies.begin(), prebuilt.bodies.end());
    std::sort(kept.begin(), kept.end());
    for (const PS_Array_Body *b = env->liveArrays; b; b = b->liveNext)
        if (++live > prebuilt.bodies.size() || !std::binary_search(kept.begin(), kept.end(), b))
            return false;
    if (live != prebuilt.bodies.size())
        return false;
    for (size_t i = 0; i < prebuilt.bodies.size(); ++i) {
        const PS_Array_Body *b = prebuilt.bodies[i];
        if (b->count != int32_t(prebuilt.bodySlots[i].size()) ||
            !std::equal(b->slots, b->slots + b->count, prebuilt.bodySlots[i].begin()))
            return false;
    }
    return true;
}

void keepPrebuilt(PS_Environment *env, PS_Operator_Function capture)
{
    dropPrebuilt(env);
    PS_Dict *u = env->userdict->value.dict;
    for (int32_t i = 0; i < u->capacity; ++i) {
        if (!u->keys[i])
            continue;
        if (!copyable(env, u->keys[i]) || !u->values[i] || !copyable(env, u->values[i]))
            return;
        PS_Ref_Item(u->keys[i]);
        PS_Ref_Item(u->values[i]);
        prebuilt.userKeys.push_back(u->keys[i]);
        prebuilt.userValues.push_back(u->values[i]);
        prebuilt.userSlots.push_back(i);
        copyItem(u->keys[i]);
        copyItem(u->values[i]);
    }
    PS_Dict *d = env->systemdict->value.dict;
    for (int32_t i = 0; i < d->capacity; ++i) {
        if (!d->keys[i])
            continue;
        if (!copyable(env, d->keys[i]) || !d->values[i] || !copyable(env, d->values[i], true))
            return;
        if (d->values[i]->type == PS_TYPE_ARRAY)
            keepArray(d->values[i]);
        prebuilt.entries.push_back({i, d->keys[i], d->values[i]});
        copyItem(d->keys[i]);
        copyItem(d->values[i]);
    }
    copyItem(env->systemdict);
    copyItem(env->userdict);
    prebuilt.used = d->used;
    prebuilt.capacity = d->capacity;
    prebuilt.userCapacity = env->userdict->value.dict->capacity;
    std::memcpy(prebuilt.charMetrics, env->charMetrics, sizeof env->charMetrics);
    std::memcpy(prebuilt.defaultMatrix, env->defaultMatrix, sizeof env->defaultMatrix);
    std::memcpy(prebuilt.BoundingBox, env->BoundingBox, sizeof env->BoundingBox);
    prebuilt.trace = env->trace;
    prebuilt.dsc = env->dsc;
    prebuilt.captureCounter = env->captureCounter;
    prebuilt.currentFileName = env->currentFileName;
    prebuilt.currentFontName = env->currentFontName;
    prebuilt.resourceDirectory = env->resourceDirectory;
    prebuilt.capture = capture;
    prebuilt.kept = true;
}

PS_Item *newRoot(PS_Environment *env, int32_t capacity, int32_t access)
{
    PS_Item *d = PS_Create_Dict_Item(env, capacity);
    if (d) {
        d->access = access;
        PS_Ref_Item(d);
    }
    return d;
}

// A root dictionary once the program's objects are freed is as newRoot makes it when only the
// environment holds it, it holds nothing and its attributes are the ones it was made with: it is
// kept rather than freed and made again.
bool freshRoot(const PS_Environment *env, const PS_Item *item, const Root &root)
{
    if (!item || item->type != PS_TYPE_DICT || item->refs != 1 || item->refsBeyond != 0 || item->executable != 0 ||
        item->access != root.access || item->function)
        return false;
    const PS_Dict *d = item->value.dict;
    return d && d->refs == 1 && d->used == 0 && d->owner == env && d->capacity == PS_Dict_Slots(root.capacity);
}

// Frees everything the conversion made and puts back what start-up left; false when systemdict or
// the environment no longer matches it, and the next conversion builds its own.
bool resetToPrebuilt(PS_Environment *env)
{
    if (!prebuilt.kept || !env || !env->systemdict || !env->userdict)
        return false;
    PS_Dict *system = env->systemdict->value.dict;
    for (PS_Item *stack : {env->operandStack, env->charstringStack, env->execStack, env->dictStack, env->gstateStack})
        PS_Clear_Stack(env, stack);
    for (PS_Item **root : {&env->blackGeneration, &env->undercolorRemoval, &env->currentGState})
        PS_Release_Item(env, root);
    // userdict itself stays (systemdict holds it); its entries and everything else the program
    // made go, cycles too: every array body and dictionary made is listed. The root dictionaries
    // are emptied with the rest.
    PS_Break_Live_Cycles(env, system, prebuilt.bodies.data(), int32_t(prebuilt.bodies.size()));
    PS_Lookup_Changed();
    int32_t keptRoots = 0;
    for (const Root &root : kRoots) {
        PS_Item *&item = env->*root.field;
        if (freshRoot(env, item, root))
            ++keptRoots;
        else
            PS_Release_Item(env, &item);
    }
    // The dictionary stack and userdict as start-up left them, before the counts of references
    // are compared.
    PS_Push_Dict(env, env->systemdict);
    PS_Push_Dict(env, env->userdict);
    PS_Dict *user = env->userdict->value.dict;
    bool same = system->used == prebuilt.used && system->capacity == prebuilt.capacity &&
                user->capacity == prebuilt.userCapacity && user->used == 0;
    for (size_t i = 0; same && i < prebuilt.userKeys.size(); ++i) {
        PS_Item *e = PS_Dict_Put(env, env->userdict, prebuilt.userKeys[i], prebuilt.userValues[i]);
        same = !e && user->keys[prebuilt.userSlots[i]] == prebuilt.userKeys[i];
        PS_Release_Item(env, &e);
    }
    same = same && sameItems(env);
    // Every dictionary still listed is systemdict, userdict or a kept root: nothing of the program
    // is left.
    int32_t dicts = 0;
    for (const PS_Dict *d = env->liveDicts; d; d = d->liveNext)
        ++dicts;
    same = same && dicts == 2 + keptRoots && sameArrays(env);
    if (!same)
        return false;
    for (const Root &root : kRoots) {
        PS_Item *&item = env->*root.field;
        if (!item)
            item = newRoot(env, root.capacity, root.access);
    }
    env->currentGState = PS_Create_GState_Item(env);
    if (env->currentGState) {
        env->currentGState->access = 0;
        PS_Ref_Item(env->currentGState);
    }
    if (!env->errordict || !env->FontDirectory || !env->procsetdict || !env->loadedResources ||
        !PS_Current_GState(env))
        return false;
    std::memcpy(env->charMetrics, prebuilt.charMetrics, sizeof env->charMetrics);
    std::memcpy(env->defaultMatrix, prebuilt.defaultMatrix, sizeof env->defaultMatrix);
    std::memcpy(env->BoundingBox, prebuilt.BoundingBox, sizeof env->BoundingBox);
    env->trace = prebuilt.trace;
    env->dsc = prebuilt.dsc;
    env->captureCounter = prebuilt.captureCounter;
    env->capturedPoints = 0;
    env->captureStatus = 0;
    env->currentFileName = prebuilt.currentFileName;
    env->currentFontName = prebuilt.currentFontName;
    env->resourceDirectory = prebuilt.resourceDirectory;
    env->tokenBuffer.clear();
    env->inStopped = env->stop = env->exit = 0;
    env->procedureDepth = 0;
    env->progressHook = nullptr;
    env->stepHook = nullptr;
    env->workHook = nullptr;
    env->workStepHook = nullptr;
    env->errorHook = nullptr;
    env->errorName = nullptr;
    env->halted = 0;
    return true;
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

namespace {

void releaseProgramEnvironment()
{
    dropPrebuilt(PS_Program_Environment);
    PS_Release_Environment(&PS_Program_Environment);
}

// The conversion's work buffers, kept from one conversion to the next: made anew each time, their
// 300 KB were cleared and, given back at the top of the heap, mapped in again page by page. Only
// the entries a conversion wrote are cleared after it.
constexpr int32_t kTypeBytes = PS_EPS_MAX_POINTS * int32_t(sizeof(int16_t));
constexpr int32_t kFloatBytes = PS_EPS_MAX_POINTS * int32_t(sizeof(float));
int16_t *workTypes = nullptr;
float *workX = nullptr, *workY = nullptr;

void freeWorkBuffers()
{
    VM_Delete(kTypeBytes, &workTypes);
    VM_Delete(kFloatBytes, &workX);
    VM_Delete(kFloatBytes, &workY);
}

} // namespace

int PS_EPS_Startups()
{
    return startups;
}

void PS_EPS_Free_Environment()
{
    freeWorkBuffers();
    releaseProgramEnvironment();
}

void PS_EPS_Last_Errors(PS_EPS_Error_Report *report)
{
    if (report)
        *report = errors;
}

void PS_EPS_Set_Step_Budget(int64_t n)
{
    budget = n > 0 ? n : kDefaultBudget;
}

void PS_EPS_Set_Time_Budget(double s)
{
    seconds = s > 0 ? s : kDefaultSeconds;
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

namespace {

// The drawing run in the program environment, left as the program left it.
void runDrawing(const char *fileName)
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
}

} // namespace

void PS_EPS_Run_File(const char *fileName)
{
    runDrawing(fileName);
    PS_Reset(&PS_Program_Environment);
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
    if (!workTypes)
        VM_New(kTypeBytes, &workTypes);
    if (!workX)
        VM_New(kFloatBytes, &workX);
    if (!workY)
        VM_New(kFloatBytes, &workY);
    int16_t *const wt = workTypes;
    float *const wx = workX, *const wy = workY;
    if (!wt || !wx || !wy) {
        freeWorkBuffers();
        return 17;
    }
    // Every entry the collection wrote goes back to zero: the next conversion finds the
    // buffers as new.
    auto clearBuffers = [&] {
        const size_t written = size_t(std::min<float>(std::max<float>(header[7], 0), float(PS_EPS_MAX_POINTS)));
        std::memset(wt, 0, written * sizeof(int16_t));
        std::memset(wx, 0, written * sizeof(float));
        std::memset(wy, 0, written * sizeof(float));
    };
    PS_EPS_Init_Header(header);
    errors = {};
    const TGF_Services *services = TGF_Registered_Services();
    const PS_Operator_Function capture = services ? services->captureFill : nullptr;
    PS_String setup;
    // A set-up file found runs in a fresh environment, as does any conversion after a program
    // that changed what start-up built.
    bool reuse = prebuilt.kept && PS_Program_Environment && prebuilt.capture == capture &&
                 !PS_Find_File(setup, PS_String("PS_SETUP.PS"), PS_String(""));
    bool keep = false;
    if (reuse) {
        // The file looked for is not there: loading it would only say so.
        PS_Report_Missing_File(setup);
        keep = true;
    } else {
        // The earlier conversion's environment goes: nothing of it is used again.
        releaseProgramEnvironment();
        keep = !PS_Init(&PS_Program_Environment, "PS_SETUP.PS", "");
        ++startups;
    }
    PS_Environment *env = PS_Program_Environment;
    int status = 0;
    if (env) {
        if (!reuse) {
            PS_Push_Dict(env, env->systemdict);
            if (capture)
                for (const char *name : {"stroke", "fill", "eofill"}) {
                    PS_Item *e = PS_Set_Operator_Function(env, PS_String(name), capture);
                    PS_Release_Item(env, &e);
                }
            PS_Item *d = PS_Pop_Dict(env);
            PS_Release_Item(env, &d);
            if (keep)
                keepPrebuilt(env, capture);
        }
        steps = 0;
        started = std::clock();
        budgetSpent = false;
        env->halted = 0;
        env->captureStatus = 0;
        env->stepHook = countStep;
        env->workHook = countSteps;
        env->workStepHook = countStep;
        env->errorHook = noteError;
        // The drawing reads what belongs to it and changes no file.
        PS_Confine_Files(env, fileName);
        // Not reset here: after the points are collected the environment is made as start-up
        // left it, or freed.
        runDrawing(fileName);
        PS_Confine_Files(env, nullptr);
        env->stepHook = nullptr;
        env->workHook = nullptr;
        env->workStepHook = nullptr;
        env->errorHook = nullptr;
        env->halted = 0;
        status = PS_EPS_Collect_Points(header, wt, wx, wy);
        // A run that was ended gives the reason, whatever the points collected so far.
        if (env->captureStatus)
            status = env->captureStatus;
        else if (budgetSpent)
            status = PS_EPS_BUDGET_SPENT;
        env->captureStatus = 0;
    }
    for (TGF_Signet_Node *n = env ? env->capturedSignets : nullptr; n; n = n->next)
        TGF_Signet_Bounds(n->signet);
    TGF_Box box;
    TGF_List_Bounds(env ? env->capturedSignets : nullptr, &box);
    if (header[7] > float(capacity)) {
        clearBuffers();
        if (env) {
            TGF_Release_Signet(&env->captureSignet);
            TGF_Delete_Signet_List(&env->capturedSignets, nullptr);
        }
        if (keep && !resetToPrebuilt(env))
            releaseProgramEnvironment();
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
    clearBuffers();
    if (keep && !resetToPrebuilt(env))
        releaseProgramEnvironment();
    if (status != 0)
        std::printf("Returning Converter status of %d\n", status);
    return status;
}
