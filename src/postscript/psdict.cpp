#include "psdict.h"

#include "pserror.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A key's text without a copy: strings and names point into their own bytes, numbers and
// booleans are formatted into the small buffer. It equals the text PS_Create_StringVal makes.
struct KeyView {
    const char *p = nullptr;
    int32_t n = 0;
    char buf[16];
};

bool integralReal(float r, int32_t *out)
{
    if (!(r >= -2147483648.0f && r < 2147483648.0f) || std::floor(r) != r)
        return false;
    *out = int32_t(r);
    return true;
}

// False for an item whose type cannot be a key (the text stays empty).
bool keyView(const PS_Item *item, KeyView &k)
{
    k.p = nullptr;
    k.n = 0;
    if (!item)
        return true;
    switch (item->type) {
    case PS_TYPE_INTEGER:
        k.n = std::snprintf(k.buf, sizeof k.buf, "%9.8x", uint32_t(item->value.integer));
        k.p = k.buf;
        return true;
    case PS_TYPE_REAL: {
        // A real of integral value is the integer's key, as in PostScript; any other real is
        // its bit pattern, so equal reals share a text and different ones never do.
        int32_t i;
        if (integralReal(item->value.real, &i)) {
            k.n = std::snprintf(k.buf, sizeof k.buf, "%9.8x", uint32_t(i));
        } else {
            uint32_t bits;
            std::memcpy(&bits, &item->value.real, 4);
            k.n = std::snprintf(k.buf, sizeof k.buf, "~%08x", bits);
        }
        k.p = k.buf;
        return true;
    }
    case PS_TYPE_BOOLEAN:
        k.p = item->value.boolean ? "true" : "false";
        k.n = int32_t(std::strlen(k.p));
        return true;
    case PS_TYPE_STRING: {
        const PS_String_Interval *iv = item->value.string;
        if (!iv || !iv->body)
            return true;
        const int32_t len = iv->body->text.length();
        const int32_t start = iv->start < 1 ? 1 : iv->start;
        if (start > len || iv->length < 1)
            return true;
        k.p = iv->body->text.data() + start - 1;
        k.n = iv->length < len - start + 1 ? iv->length : len - start + 1;
        return true;
    }
    case PS_TYPE_NAME:
        if (item->value.name) {
            k.p = item->value.name->data();
            k.n = item->value.name->length();
        }
        return true;
    default:
        return false;
    }
}

bool sameText(const KeyView &k, const char *p, int32_t n)
{
    return k.n == n && (n == 0 || std::memcmp(k.p, p, size_t(n)) == 0);
}

PS_Dict *dictOf(const PS_Item *dict)
{
    return dict && dict->type == PS_TYPE_DICT ? dict->value.dict : nullptr;
}

// The slot holding the text, or -1; *free gets the empty slot that ended the probe (or -1).
int32_t probe(const PS_Dict *d, const char *p, int32_t n, int32_t *freeSlot)
{
    if (freeSlot)
        *freeSlot = -1;
    if (!d || d->capacity < 1 || n < 1)
        return -1;
    int32_t slot = int32_t(PS_Dict_Hash(p, n, d->capacity));
    for (int32_t visited = 0; visited < d->capacity; ++visited) {
        const PS_Item *key = d->keys[slot];
        if (!key) {
            if (freeSlot)
                *freeSlot = slot;
            return -1;
        }
        KeyView k;
        if (keyView(key, k) && sameText(k, p, n))
            return slot;
        slot = slot + 1 == d->capacity ? 0 : slot + 1;
    }
    return -1;
}

// Key items of a type outside the key types are refused with typecheck by the callers.
bool keyType(const PS_Item *key)
{
    return (key->type & PS_KEY_TYPES) != 0;
}

} // namespace

void PS_Create_StringVal(const PS_Item *item, PS_String &text)
{
    text.setLength(0);
    KeyView k;
    if (!keyView(item, k)) {
        std::printf("PS_Create_StringVal called; wrong item type\n");
        return;
    }
    text.append(k.p, k.n);
}

uint32_t PS_Dict_Hash(const char *text, int32_t n, int32_t capacity)
{
    uint32_t h = 0;
    const unsigned char *t = reinterpret_cast<const unsigned char *>(text);
    int32_t groups;
    if (n <= 31) {
        groups = n / 4;
        const int32_t tail = n % 4;
        for (int32_t i = 0; i < tail; ++i)
            h |= uint32_t(t[groups * 4 + i]) << (8 * i);
    } else {
        groups = 8;
    }
    for (int32_t g = 0; g < groups; ++g)
        h ^= uint32_t(t[4 * g]) | uint32_t(t[4 * g + 1]) << 8 | uint32_t(t[4 * g + 2]) << 16 |
             uint32_t(t[4 * g + 3]) << 24;
    // The exclusive-or of letters keeps five bits a byte, and numbered names ("key1", "key2")
    // differ in a byte or two: taken modulo a prime as it stands, such keys crowd a few start
    // slots and linear probing makes their runs long. The bits are mixed first (the final step
    // of MurmurHash3), which spreads them over the whole table.
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return capacity > 0 ? h % uint32_t(capacity) : 0;
}

uint32_t PS_Dict_Hash(const PS_String &text, int32_t capacity)
{
    return PS_Dict_Hash(text.data(), text.length(), capacity);
}

int32_t PS_Dict_Find_Slot(const PS_Item *dict, const PS_Item *key)
{
    const PS_Dict *d = dictOf(dict);
    KeyView k;
    if (!d || !key || !keyType(key) || !keyView(key, k))
        return -1;
    return probe(d, k.p, k.n, nullptr);
}

PS_Item *PS_Dict_Get(const PS_Item *dict, const PS_String &text)
{
    if (!dict)
        return nullptr;
    if (dict->type != PS_TYPE_DICT) {
        std::printf("%%%%>>> !!! No Dict !!! >>> %d %.*s\n", int(text.length()), int(text.length()),
                    text.data() ? text.data() : "");
        return nullptr;
    }
    const PS_Dict *d = dict->value.dict;
    const int32_t slot = probe(d, text.data(), text.length(), nullptr);
    if (slot < 0)
        return nullptr;
    PS_Item *value = d->values[slot];
    PS_Ref_Item(value);
    return value;
}

PS_Item *PS_Dict_Lookup(PS_Environment *env, const PS_Item *dict, const PS_Item *key, PS_Item **value)
{
    *value = nullptr;
    const PS_Dict *d = dictOf(dict);
    if (!d || !key)
        return PS_Error(env, "undefined");
    KeyView k;
    if (!keyType(key) || !keyView(key, k))
        return PS_Error(env, "typecheck");
    const int32_t slot = probe(d, k.p, k.n, nullptr);
    if (slot < 0)
        return PS_Error(env, "undefined");
    *value = d->values[slot];
    PS_Ref_Item(*value);
    return nullptr;
}

namespace {

// Where a name item last had its value put into a dictionary, while no key has been entered or
// removed anywhere and no dictionary freed: a def or store in a loop replaces the value without
// probing. A freed name's entry is forgotten with its lookups.
struct Put {
    const PS_Item *name;
    const PS_Dict *dict;
    uint64_t epoch;
    int32_t slot;
    // The key item found in the slot, of the same text.
    const PS_Item *held;
};
Put puts[256];

Put &putEntry(const PS_Item *name)
{
    return puts[(reinterpret_cast<uintptr_t>(name) >> 4) & 255];
}

} // namespace

PS_Item *PS_Dict_Put(PS_Environment *env, PS_Item *dict, PS_Item *key, PS_Item *value)
{
    PS_Dict *d = dictOf(dict);
    if (!d || !key || !value)
        return PS_Error(env, "undefined");
    const bool name = key->type == PS_TYPE_NAME;
    int32_t slot = -1, freeSlot = -1;
    // A name is entered here only with a text: where it was put last, its text is not looked at.
    if (name) {
        const Put &p = putEntry(key);
        if (p.name == key && p.dict == d && p.epoch == PS_Lookup_Epoch && p.slot >= 0 && p.slot < d->capacity &&
            d->keys[p.slot] == p.held)
            slot = p.slot;
    }
    KeyView k;
    if (slot < 0) {
        if (!keyType(key) || !keyView(key, k))
            return PS_Error(env, "typecheck");
        if (k.n < 1)
            return nullptr;
        slot = probe(d, k.p, k.n, &freeSlot);
    }
    if (slot >= 0) {
        if (name)
            putEntry(key) = {key, d, PS_Lookup_Epoch, slot, d->keys[slot]};
        PS_Ref_Item(value);
        PS_Release_Item(env, &d->values[slot]);
        d->values[slot] = value;
        return nullptr;
    }
    if (freeSlot < 0 || d->used >= d->capacity)
        return PS_Error(env, "dictfull");
    ++d->used;
    PS_Lookup_Changed();
    d->keys[freeSlot] = key;
    d->values[freeSlot] = value;
    PS_Ref_Item(key);
    PS_Ref_Item(value);
    return nullptr;
}

PS_Item *PS_Dict_Put_Name(PS_Environment *env, PS_Item *dict, const PS_String &text, PS_Item *value)
{
    PS_Item *key = PS_Create_Name_Item(env, text);
    PS_Ref_Item(key);
    PS_Item *e = PS_Dict_Put(env, dict, key, value);
    PS_Release_Item(env, &key);
    return e;
}

PS_Item *PS_Dict_Remove(PS_Environment *env, PS_Item *dict, const PS_Item *key)
{
    PS_Dict *d = dictOf(dict);
    KeyView k;
    if (!d || !key || !keyType(key) || !keyView(key, k))
        return nullptr;
    int32_t hole = probe(d, k.p, k.n, nullptr);
    if (hole < 0)
        return nullptr;
    PS_Item *value = d->values[hole];
    --d->used;
    PS_Lookup_Changed();
    PS_Release_Item(env, &d->keys[hole]);
    d->keys[hole] = nullptr;
    d->values[hole] = nullptr;
    // Entries behind the hole in the same probe run move back into it when their start slot
    // does not lie between the hole and them, so every probe still reaches them.
    const int32_t cap = d->capacity;
    int32_t j = hole;
    for (int32_t step = 1; step < cap; ++step) {
        j = j + 1 == cap ? 0 : j + 1;
        PS_Item *moving = d->keys[j];
        if (!moving)
            break;
        KeyView mk;
        keyView(moving, mk);
        const int32_t home = int32_t(PS_Dict_Hash(mk.p, mk.n, cap));
        // Distances along the probe direction from the entry's start slot.
        const int32_t toHole = (hole - home + cap) % cap, toHere = (j - home + cap) % cap;
        if (toHole < toHere) {
            d->keys[hole] = moving;
            d->values[hole] = d->values[j];
            d->keys[j] = nullptr;
            d->values[j] = nullptr;
            hole = j;
        }
    }
    return value;
}

PS_Item *PS_Def(PS_Environment *env, PS_Item *key, PS_Item *value)
{
    PS_Item *top = PS_Get_Dict(env, 1);
    if (!top)
        return PS_Error(env, "dictstackunderflow");
    return PS_Dict_Put(env, top, key, value);
}

void PS_Where(PS_Environment *env, const PS_Item *key, PS_Item **dict, int32_t *slot)
{
    *dict = nullptr;
    *slot = -1;
    if (!key || !keyType(key))
        return;
    const int32_t height = PS_Stack_Height(env->dictStack);
    for (int32_t depth = 1; depth <= height; ++depth) {
        PS_Item *d = PS_Get_Dict(env, depth);
        const int32_t s = PS_Dict_Find_Slot(d, key);
        if (s >= 0) {
            *dict = d;
            *slot = s;
            return;
        }
    }
}

PS_Found_Name PS_Found_Names[1024];

namespace {

using Found = PS_Found_Name;

Found &foundEntry(const PS_Item *name)
{
    return PS_Found_Entry(name);
}

// Where a short name text was last found, under the same conditions: every name a file's scan
// reads is a new item, found by its text without probing the dictionary stack again.
constexpr int32_t kFoundTextLength = 24;
struct FoundText {
    char text[kFoundTextLength];
    int32_t length;
    const PS_Environment *env;
    uint64_t epoch;
    const PS_Dict *dict;
    int32_t slot;
};
FoundText foundTexts[256];

FoundText *foundTextEntry(const char *text, int32_t n)
{
    if (n < 1 || n > kFoundTextLength)
        return nullptr;
    // The length, the ends and the middle: a lookup for every name read, so no pass over the text.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    const uint32_t h = (uint32_t(n) * 2654435761u) ^ (p[0] * 40503u) ^ (p[n - 1] * 9973u) ^ (p[n / 2] * 131u);
    return &foundTexts[(h ^ (h >> 8) ^ (h >> 16)) & 255];
}

} // namespace

void PS_Lookup_Forget(const PS_Item *name)
{
    Found &f = foundEntry(name);
    if (f.name == name)
        f.name = nullptr;
    Put &p = putEntry(name);
    if (p.name == name)
        p.name = nullptr;
}

PS_Item *PS_Load(PS_Environment *env, const PS_Item *key, PS_Item **value)
{
    *value = nullptr;
    if (!key)
        return PS_Error(env, "undefined");
    if (!keyType(key))
        return PS_Error(env, "typecheck");
    const bool name = key->type == PS_TYPE_NAME && key->value.name;
    if (name) {
        const Found &f = foundEntry(key);
        if (f.name == key && f.env == env && f.epoch == PS_Lookup_Epoch) {
            *value = f.dict->values[f.slot];
            PS_Ref_Item(*value);
            return nullptr;
        }
    }
    FoundText *t = name ? foundTextEntry(key->value.name->data(), key->value.name->length()) : nullptr;
    if (t && t->env == env && t->epoch == PS_Lookup_Epoch && t->length == key->value.name->length() &&
        std::memcmp(t->text, key->value.name->data(), size_t(t->length)) == 0) {
        foundEntry(key) = {key, env, PS_Lookup_Epoch, t->dict, t->slot};
        *value = t->dict->values[t->slot];
        PS_Ref_Item(*value);
        return nullptr;
    }
    PS_Item *dict;
    int32_t slot;
    PS_Where(env, key, &dict, &slot);
    if (!dict)
        return PS_Error(env, "undefined");
    if (name)
        foundEntry(key) = {key, env, PS_Lookup_Epoch, dict->value.dict, slot};
    if (t) {
        t->length = key->value.name->length();
        std::memcpy(t->text, key->value.name->data(), size_t(t->length));
        t->env = env;
        t->epoch = PS_Lookup_Epoch;
        t->dict = dict->value.dict;
        t->slot = slot;
    }
    *value = dict->value.dict->values[slot];
    PS_Ref_Item(*value);
    return nullptr;
}

PS_Item *PS_Load_Text(PS_Environment *env, const char *text, int32_t length)
{
    FoundText *t = foundTextEntry(text, length);
    if (t && t->env == env && t->epoch == PS_Lookup_Epoch && t->length == length &&
        std::memcmp(t->text, text, size_t(length)) == 0) {
        PS_Item *value = t->dict->values[t->slot];
        PS_Ref_Item(value);
        return value;
    }
    const int32_t height = PS_Stack_Height(env->dictStack);
    for (int32_t depth = 1; depth <= height; ++depth) {
        const PS_Item *d = PS_Get_Dict(env, depth);
        const int32_t slot = probe(dictOf(d), text, length, nullptr);
        if (slot < 0)
            continue;
        if (t) {
            t->length = length;
            std::memcpy(t->text, text, size_t(length));
            t->env = env;
            t->epoch = PS_Lookup_Epoch;
            t->dict = d->value.dict;
            t->slot = slot;
        }
        PS_Item *value = d->value.dict->values[slot];
        PS_Ref_Item(value);
        return value;
    }
    return nullptr;
}

PS_Item *PS_Load_Name(PS_Environment *env, const PS_String &text, PS_Item **value)
{
    *value = nullptr;
    const int32_t height = PS_Stack_Height(env->dictStack);
    for (int32_t depth = 1; depth <= height && !text.isEmpty(); ++depth) {
        const PS_Item *d = PS_Get_Dict(env, depth);
        const int32_t slot = probe(dictOf(d), text.data(), text.length(), nullptr);
        if (slot >= 0) {
            *value = d->value.dict->values[slot];
            PS_Ref_Item(*value);
            return nullptr;
        }
    }
    return PS_Error(env, "undefined");
}

PS_Item *PS_Define_Operator(PS_Environment *env, const PS_String &text, PS_Operator_Function function)
{
    PS_Item *op = PS_Create_Operator_Item(env, 0);
    PS_Item *name = PS_Create_Exec_Name_Item(env, text);
    PS_Ref_Item(op);
    PS_Ref_Item(name);
    if (op)
        op->function = function;
    PS_Item *e = PS_Def(env, name, op);
    PS_Release_Item(env, &op);
    PS_Release_Item(env, &name);
    return e;
}

PS_Item *PS_Set_Operator_Function(PS_Environment *env, const PS_String &text, PS_Operator_Function function)
{
    PS_Item *found;
    if (PS_Item *e = PS_Load_Name(env, text, &found))
        return e;
    // Only an operator item can take a function; any other binding stays as it is.
    if (found && found->type == PS_TYPE_OpCode) {
        found->value.opcode = 0;
        found->function = function;
    }
    PS_Release_Item(env, &found);
    return nullptr;
}

bool PS_Items_Equal(const PS_Item *a, const PS_Item *b)
{
    if (a == b)
        return true;
    if (!a || !b || a->type != b->type)
        return false;
    KeyView ka, kb;
    if (!keyView(a, ka) || !keyView(b, kb))
        return false;
    return ka.n > 0 && sameText(ka, kb.p, kb.n);
}

int32_t PS_Gcd(int32_t a, int32_t b)
{
    // By repeated subtraction; non-positive arguments would never end it.
    if (a <= 0 || b <= 0)
        return 1;
    while (a != b) {
        if (a > b)
            a -= b;
        else
            b -= a;
    }
    return a == 0 ? 1 : a;
}
