#pragma once
// Dictionaries: fixed-capacity hash tables with linear probing whose keys are compared by their
// key text, so that a name and a string of the same characters are one key; and the searches
// through the environment's dictionary stack.
#include "psenv.h"

// The dictionary key types: integer, real, boolean, string, name.
constexpr int PS_KEY_TYPES = 0x37;

void PS_Create_StringVal(const PS_Item *item, PS_String &text);
uint32_t PS_Dict_Hash(const PS_String &text, int32_t capacity);
uint32_t PS_Dict_Hash(const char *text, int32_t length, int32_t capacity);
int32_t PS_Dict_Find_Slot(const PS_Item *dict, const PS_Item *key);
PS_Item *PS_Dict_Get(const PS_Item *dict, const PS_String &text);
PS_Item *PS_Dict_Lookup(PS_Environment *env, const PS_Item *dict, const PS_Item *key, PS_Item **value);
PS_Item *PS_Dict_Put(PS_Environment *env, PS_Item *dict, PS_Item *key, PS_Item *value);
PS_Item *PS_Dict_Put_Name(PS_Environment *env, PS_Item *dict, const PS_String &text, PS_Item *value);
PS_Item *PS_Dict_Remove(PS_Environment *env, PS_Item *dict, const PS_Item *key);

PS_Item *PS_Def(PS_Environment *env, PS_Item *key, PS_Item *value);
void PS_Where(PS_Environment *env, const PS_Item *key, PS_Item **dict, int32_t *slot);
PS_Item *PS_Load(PS_Environment *env, const PS_Item *key, PS_Item **value);
// Where each name item was last found, while nothing has changed where names are found: no key
// entered or removed, no dictionary pushed, popped or freed. A freed name's entry is forgotten
// (a new name could take its address).
struct PS_Found_Name {
    const PS_Item *name;
    const PS_Environment *env;
    uint64_t epoch;
    const PS_Dict *dict;
    int32_t slot;
};
extern PS_Found_Name PS_Found_Names[1024];
inline PS_Found_Name &PS_Found_Entry(const PS_Item *name)
{
    return PS_Found_Names[(reinterpret_cast<uintptr_t>(name) >> 4) & 1023];
}
// The value of a name found where it was last found (held for the caller), or none.
PS_HOT_INLINE PS_Item *PS_Load_Found(PS_Environment *env, const PS_Item *name)
{
    const PS_Found_Name &f = PS_Found_Entry(name);
    if (f.name != name || f.env != env || f.epoch != PS_Lookup_Epoch)
        return nullptr;
    PS_Item *value = f.dict->values[f.slot];
    PS_Ref_Item(value);
    return value;
}
PS_Item *PS_Load_Name(PS_Environment *env, const PS_String &text, PS_Item **value);
// What PS_Load finds for a name of the text (1 byte or more), held for the caller, or none.
PS_Item *PS_Load_Text(PS_Environment *env, const char *text, int32_t length);

PS_Item *PS_Define_Operator(PS_Environment *env, const PS_String &text, PS_Operator_Function function);
PS_Item *PS_Set_Operator_Function(PS_Environment *env, const PS_String &text, PS_Operator_Function function);

bool PS_Items_Equal(const PS_Item *a, const PS_Item *b);
int32_t PS_Gcd(int32_t a, int32_t b);
