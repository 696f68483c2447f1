// Dictionaries: key texts, the hash and its probe runs, put, lookup and removal, the dictionary
// stack, operators by function; error handlers and operand checks.
#include "psfixtures.h"

#include <cstring>
#include <set>

namespace {

// Tests the interpreter's dictionaries from the bottom up: the text a key is turned into, the hash
// of that text, the probing that settles collisions, then put, lookup and removal, and finally the
// dictionary stack, operators and operand checks. Helpers wrap the reference counting, so that a
// case can create keys and values in place. Each test owns an EnvFixture, which fails it when
// memory is not given back, so every item taken must be released before the fixture goes.
PS_Item *name(PS_Environment *env, const char *t)
{
    return PS_Create_Name_Item(env, PS_String(t));
}

PS_Item *str(PS_Environment *env, const char *t)
{
    return PS_Create_String_Item(env, PS_String(t));
}

// These two are told apart by address alone; the tests compare the pointers and do not run them.
PS_Item *marker(PS_Environment *) { return nullptr; }
PS_Item *otherMarker(PS_Environment *) { return nullptr; }

// The value under a key (its integer), -1 when there is none.
int valueOf(PS_Environment *env, PS_Item *dict, PS_Item *key)
{
    // The lookup hands the value out with a reference, dropped here once its integer is read. The
    // caller must hold the key. As -1 stands for "not found", the tests store only values from 0
    // up.
    PS_Item *v = nullptr;
    PS_Item *e = PS_Dict_Lookup(env, dict, key, &v);
    PS_Release_Item(env, &e);
    const int r = v ? v->value.integer : -1;
    PS_Release_Item(env, &v);
    return r;
}

// Stores with the test's own references on key and value dropped afterwards, so that what the
// dictionary does not keep is freed; gives the error name.
std::string put(PS_Environment *env, PS_Item *dict, PS_Item *key, PS_Item *value)
{
    // The references are taken before the call, so a rejected key or value lives until the
    // releases below and is freed there, not leaked.
    PS_Ref_Item(key);
    PS_Ref_Item(value);
    const std::string e = errorName(env, PS_Dict_Put(env, dict, key, value));
    PS_Release_Item(env, &key);
    PS_Release_Item(env, &value);
    return e;
}

// For a key created in the call itself: it is held during the lookup and freed afterwards.
int valueOfFresh(PS_Environment *env, PS_Item *dict, PS_Item *key)
{
    PS_Ref_Item(key);
    const int v = valueOf(env, dict, key);
    PS_Release_Item(env, &key);
    return v;
}

} // namespace

TEST(PsDict, KeyTexts)
{
    // Integers become a space and eight hex digits, with negative ones in two's complement: 10
    // gives 0000000a and -1 gives ffffffff. The real 2.0 gives the digits of 2.
    EnvFixture f;
    struct Case {
        PS_Item *key;
        const char *text;
    } cases[] = {
        {PS_Create_Integer_Item(f.env, 10), " 0000000a"},
        {PS_Create_Integer_Item(f.env, -1), " ffffffff"},
        {PS_Create_Boolean_Item(f.env, true), "true"},
        {PS_Create_Boolean_Item(f.env, false), "false"},
        {name(f.env, "moveto"), "moveto"},
        {str(f.env, "abc"), "abc"},
        {PS_Create_Real_Item(f.env, 2.0f), " 00000002"},
        {nullptr, ""},
    };
    for (const Case &c : cases) {
        // Starts with other text, so the null key passes only if the call really empties the
        // string.
        PS_String t("stale");
        PS_Create_StringVal(c.key, t);
        EXPECT_EQ(text(t), c.text);
        PS_Item *k = c.key;
        // No reference was taken on these items, so they are freed directly rather than released.
        PS_Free_Item(f.env, &k);
    }
    // Reals that differ have different texts; -0 and 0 are one key.
    PS_Item *r1 = PS_Create_Real_Item(f.env, 0.5f), *r2 = PS_Create_Real_Item(f.env, 0.25f),
            *z1 = PS_Create_Real_Item(f.env, 0.0f), *z2 = PS_Create_Real_Item(f.env, -0.0f);
    // 0.5 and 0.25 both truncate to 0, so a key text built from the whole part alone would make
    // them equal.
    EXPECT_FALSE(PS_Items_Equal(r1, r2));
    EXPECT_TRUE(PS_Items_Equal(z1, z2));
    for (PS_Item *i : {r1, r2, z1, z2})
        PS_Free_Item(f.env, &i);

    // An array cannot be a key: the call prints a message and leaves the text empty.
    PS_Item *array = PS_Create_Array_Item(f.env, 1);
    PS_String t("x");
    testing::internal::CaptureStdout();
    PS_Create_StringVal(array, t);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PS_Create_StringVal called; wrong item type\n");
    EXPECT_EQ(t.length(), 0);
    PS_Free_Item(f.env, &array);
}

TEST(PsDict, Hash)
{
    // The exclusive-or of the text's 4-byte groups (little-endian, the bytes after the last
    // whole group in the low bytes), mixed, modulo the capacity.
    const auto mix = [](uint32_t h) {
        // The mixing is spelled out again here, so a change to the one in PS_Dict_Hash shows up as
        // a failure.
        h ^= h >> 16;
        h *= 0x85ebca6bu;
        h ^= h >> 13;
        h *= 0xc2b2ae35u;
        return h ^ (h >> 16);
    };
    // The values before mixing. "abcd" is 61 62 63 64 in memory, read as 0x64636261; in "abcdefg"
    // the rest "efg" is 0x676665, and the two combine to 0x64040404.
    struct Case {
        const char *text;
        uint32_t h;
    } cases[] = {
        {"a", 0x61},
        {"abcd", 0x64636261},
        {"abcde", 0x64636261u ^ 0x65u},
        {"abcdefg", 0x64636261u ^ 0x676665u},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PS_Dict_Hash(PS_String(c.text), 1000003), mix(c.h) % 1000003u) << c.text;
    // From 32 bytes on only the first 32 count.
    const std::string base(32, 'k');
    // The two texts differ in their tails and in length, so neither may enter the hash beyond byte
    // 32.
    EXPECT_EQ(PS_Dict_Hash(PS_String((base + "x").c_str()), 101), PS_Dict_Hash(PS_String((base + "yz").c_str()), 101));
    // Numbered names spread over the table: 20000 of them take most of 65537 start slots.
    std::set<uint32_t> slots;
    char text[16];
    for (int i = 0; i < 20000; ++i) {
        std::snprintf(text, sizeof text, "key%d", i);
        slots.insert(PS_Dict_Hash(PS_String(text), 65537));
    }
    // 20000 keys thrown evenly at random into 65537 slots would hit about 17240 different ones, so
    // 17000 is just below what an even spread gives.
    EXPECT_GT(slots.size(), 17000u);
}

TEST(PsDict, PutLookupAndFull)
{
    EnvFixture f;
    registerErrorNames(f.env);
    PS_Item *d = held(PS_Create_Dict_Item(f.env, 3));
    // The capacity is exactly what was asked for, not rounded up; the dictfull case below depends
    // on it.
    ASSERT_EQ(d->value.dict->capacity, 3);
    // A name and a string of the same characters, a boolean and the string "true": one key.
    EXPECT_EQ(put(f.env, d, name(f.env, "key"), PS_Create_Integer_Item(f.env, 1)), "");
    EXPECT_EQ(valueOfFresh(f.env, d, str(f.env, "key")), 1);
    EXPECT_EQ(put(f.env, d, PS_Create_Boolean_Item(f.env, true), PS_Create_Integer_Item(f.env, 2)), "");
    EXPECT_EQ(valueOfFresh(f.env, d, str(f.env, "true")), 2);
    EXPECT_EQ(put(f.env, d, PS_Create_Integer_Item(f.env, 7), PS_Create_Integer_Item(f.env, 3)),
              "");
    EXPECT_EQ(d->value.dict->used, 3);
    // A fourth key: dictfull; an existing key is replaced.
    EXPECT_EQ(put(f.env, d, name(f.env, "new"), PS_Create_Integer_Item(f.env, 4)), "dictfull");
    // Replacing needs no free slot, so it works in a full dictionary.
    EXPECT_EQ(put(f.env, d, str(f.env, "key"), PS_Create_Integer_Item(f.env, 5)), "");
    EXPECT_EQ(valueOfFresh(f.env, d, name(f.env, "key")), 5);

    // A null dictionary, key or value is "undefined", and an array as key is a typecheck. The last
    // row reports no error and still stores nothing, as the count and the lookup after the loop
    // show.
    struct Bad {
        PS_Item *dict, *key, *value;
        const char *error;
    } bads[] = {
        {nullptr, name(f.env, "a"), PS_Create_Integer_Item(f.env, 1), "undefined"},
        {d, nullptr, PS_Create_Integer_Item(f.env, 1), "undefined"},
        {d, name(f.env, "a"), nullptr, "undefined"},
        {d, PS_Create_Array_Item(f.env, 0), PS_Create_Integer_Item(f.env, 1), "typecheck"},
        {d, str(f.env, ""), PS_Create_Integer_Item(f.env, 1), ""},
    };
    for (const Bad &b : bads) {
        EXPECT_EQ(put(f.env, b.dict, b.key, b.value), b.error);
    }
    EXPECT_EQ(d->value.dict->used, 3);
    PS_Item *v = nullptr;
    PS_Item *empty = held(str(f.env, ""));
    EXPECT_EQ(errorName(f.env, PS_Dict_Lookup(f.env, d, empty, &v)), "undefined");
    PS_Release_Item(f.env, &empty);
    PS_Item *mark = held(PS_Create_Mark_Item(f.env));
    EXPECT_EQ(errorName(f.env, PS_Dict_Lookup(f.env, d, mark, &v)), "typecheck");
    // Failed lookups leave the result pointer null.
    EXPECT_EQ(v, nullptr);
    PS_Release_Item(f.env, &mark);

    PS_Item *notDict = held(PS_Create_Integer_Item(f.env, 3));
    testing::internal::CaptureStdout();
    // PS_Dict_Get has no environment to raise an error in, so a wrong item type gives null and a
    // printed line with the item and the key.
    EXPECT_EQ(PS_Dict_Get(notDict, PS_String("abc")), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "%%>>> !!! No Dict !!! >>> 3 abc\n");
    PS_Release_Item(f.env, &notDict);
    PS_Release_Item(f.env, &d);
}

TEST(PsDict, ProbeRunsWrapAndSurviveRemoval)
{
    EnvFixture f;
    // Three names that start probing at slot 1 of a 3-slot dictionary.
    std::vector<std::string> found;
    // Which letters collide depends on the hash, so they are searched for; the capacity of 3 must
    // match the dictionaries made below.
    for (char a = 'a'; a <= 'z' && found.size() < 3; ++a)
        if (PS_Dict_Hash(PS_String(std::string(1, a).c_str()), 3) == 1)
            found.push_back(std::string(1, a));
    ASSERT_EQ(found.size(), 3u);
    // Borrows the characters of found, which must not change from here on.
    const char *keys[] = {found[0].c_str(), found[1].c_str(), found[2].c_str()};
    struct Removal {
        int removed;          // index into keys, -1 none
        // All three keys want slot 1, so they land in 1, 2 and, after wrapping, 0. Removal closes
        // the gap: without the first key, the second moves from 2 to 1 and the third from 0 to 2.
        // A hole left in slot 1 would end the search before it reached them.
        int slots[3];         // expected slot of each key afterwards, -1 gone
    } cases[] = {
        {-1, {1, 2, 0}},
        {0, {-1, 1, 2}},
        {1, {1, -1, 2}},
        {2, {1, 2, -1}},
    };
    for (const Removal &c : cases) {
        PS_Item *d = held(PS_Create_Dict_Item(f.env, 3));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(put(f.env, d, name(f.env, keys[i]), PS_Create_Integer_Item(f.env, i)), "");
        if (c.removed >= 0) {
            // Put under a name and removed by a string of the same characters, which counts as the
            // same key.
            PS_Item *k = held(str(f.env, keys[c.removed]));
            // The removed value comes back with a reference that the caller must release; removing
            // the key again gives null.
            PS_Item *v = PS_Dict_Remove(f.env, d, k);
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->value.integer, c.removed);
            PS_Release_Item(f.env, &v);
            EXPECT_EQ(PS_Dict_Remove(f.env, d, k), nullptr);
            PS_Release_Item(f.env, &k);
            EXPECT_EQ(d->value.dict->used, 2);
        }
        for (int i = 0; i < 3; ++i) {
            PS_Item *k = held(name(f.env, keys[i]));
            EXPECT_EQ(PS_Dict_Find_Slot(d, k), c.slots[i]) << "removed " << c.removed << " key " << keys[i];
            EXPECT_EQ(valueOf(f.env, d, k), c.slots[i] < 0 ? -1 : i);
            PS_Release_Item(f.env, &k);
        }
        PS_Release_Item(f.env, &d);
    }
}

TEST(PsDict, ManyKeysPutRemovedAndFound)
{
    EnvFixture f;
    // As many keys as slots: the table is completely full, so probe runs are long and wrap around.
    PS_Item *d = held(PS_Create_Dict_Item(f.env, 500));
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(put(f.env, d, PS_Create_Integer_Item(f.env, i * 7919), PS_Create_Integer_Item(f.env, i)), "");
    // Takes out 167 of the 500 keys; the 333 left must still be found with their own values,
    // however often entries were moved.
    for (int i = 0; i < 500; i += 3) {
        PS_Item *k = held(PS_Create_Integer_Item(f.env, i * 7919));
        PS_Item *v = PS_Dict_Remove(f.env, d, k);
        ASSERT_NE(v, nullptr);
        PS_Release_Item(f.env, &v);
        PS_Release_Item(f.env, &k);
    }
    for (int i = 0; i < 500; ++i) {
        PS_Item *k = held(PS_Create_Integer_Item(f.env, i * 7919));
        EXPECT_EQ(valueOf(f.env, d, k), i % 3 == 0 ? -1 : i) << i;
        PS_Release_Item(f.env, &k);
    }
    PS_Release_Item(f.env, &d);
}

TEST(PsDict, DictionaryStackAndOperators)
{
    EnvFixture f;
    registerErrorNames(f.env);
    PS_Item *user = held(PS_Create_Dict_Item(f.env, 10));
    PS_Dict_Put_Name(f.env, f.env->systemdict, PS_String("x"), PS_Create_Integer_Item(f.env, 1));
    PS_Dict_Put_Name(f.env, f.env->userdict, PS_String("x"), PS_Create_Integer_Item(f.env, 2));
    PS_Dict_Put_Name(f.env, user, PS_String("x"), PS_Create_Integer_Item(f.env, 3));
    PS_Item *x = held(name(f.env, "x"));
    PS_Item *v = nullptr;
    // Nothing is on the dictionary stack yet, so there is no current dictionary to define x in.
    EXPECT_EQ(errorName(f.env, PS_Def(f.env, x, x)), "dictstackunderflow");
    // Pushed in this order, user ends on top, and its x = 3 hides the 2 in userdict and the 1 in
    // systemdict.
    for (PS_Item *d : {f.env->systemdict, f.env->userdict, user})
        PS_Push_Dict(f.env, d);
    EXPECT_EQ(errorName(f.env, PS_Load(f.env, x, &v)), "");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->value.integer, 3);
    PS_Release_Item(f.env, &v);
    PS_Item *where = nullptr;
    // Neither a slot nor the -1 for "absent", so a call that leaves it untouched fails the check
    // below.
    int32_t slot = -2;
    PS_Where(f.env, x, &where, &slot);
    EXPECT_EQ(where, user);
    EXPECT_GE(slot, 0);
    EXPECT_EQ(errorName(f.env, PS_Load_Name(f.env, PS_String("nothere"), &v)), "undefined");
    EXPECT_EQ(errorName(f.env, PS_Load_Name(f.env, PS_String(""), &v)), "undefined");

    // An operator defined by function, then rebound: every holder of the item runs the new one.
    EXPECT_EQ(errorName(f.env, PS_Define_Operator(f.env, PS_String("fill"), marker)), "");
    // Held across the rebinding, so the later check proves that this very item was changed, not
    // replaced by a new one in the dictionary.
    PS_Item *op = nullptr;
    EXPECT_EQ(errorName(f.env, PS_Load_Name(f.env, PS_String("fill"), &op)), "");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->type, PS_TYPE_OpCode);
    EXPECT_EQ(op->function, marker);
    EXPECT_EQ(errorName(f.env, PS_Set_Operator_Function(f.env, PS_String("fill"), otherMarker)), "");
    EXPECT_EQ(op->function, otherMarker);
    // An operator defined by function carries opcode 0; it is its function pointer that tells it
    // apart.
    EXPECT_EQ(op->value.opcode, 0);
    PS_Release_Item(f.env, &op);
    PS_Release_Item(f.env, &x);
    PS_Release_Item(f.env, &user);
    EXPECT_EQ(PS_Gcd(12, 18), 6);
    // A zero argument gives 1 here, not the mathematical 5.
    EXPECT_EQ(PS_Gcd(0, 5), 1);
}

TEST(PsError, ChecksAndHandlers)
{
    EnvFixture f;
    // Without an entry in errordict the handler is a fresh "==" string.
    PS_Item *h = PS_Error(f.env, "typecheck");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(handlerText(h), "==");
    // The handler comes with one reference that belongs to the caller, which is why errorName
    // releases what it is given.
    EXPECT_EQ(h->refs, 1);
    PS_Release_Item(f.env, &h);

    registerErrorNames(f.env);
    PS_Push_Operand(f.env, PS_Create_Integer_Item(f.env, 1));
    PS_Push_Operand(f.env, name(f.env, "n"));
    struct Case {
        // Masks run from the top of the stack down: the name is on top, so {NAME, INTEGER} fits
        // and {INTEGER, -1} does not. -1 has all bits set and accepts any type, 0 accepts none.
        // Three masks on two operands underflow whatever the types.
        std::vector<int> masks;
        const char *error;
    } cases[] = {
        {{PS_TYPE_INTEGER, -1}, "typecheck"},
        {{PS_TYPE_NAME, PS_TYPE_INTEGER}, ""},
        {{-1, -1}, ""},
        {{0}, "typecheck"},
        {{-1, -1, -1}, "stackunderflow"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorName(f.env, PS_Check_Operand_Masks(f.env, c.masks.data(), int(c.masks.size()))), c.error);
    EXPECT_EQ(errorName(f.env, PS_Check_Operands(f.env, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
              "stackunderflow");
    for (int i = 0; i < 6; ++i)
        PS_Push_Operand(f.env, PS_Create_Integer_Item(f.env, i));
    // Eight operands now: twelve masks still underflow, while seven pass. The height is checked
    // again afterwards because checking must not pop anything.
    EXPECT_EQ(PS_Stack_Height(f.env->operandStack), 8);
    EXPECT_EQ(errorName(f.env, PS_Check_Operands(f.env, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
              "stackunderflow");
    EXPECT_EQ(errorName(f.env, PS_Check_Operands(f.env, -1, -1, -1, -1, -1, -1, -1)), "");
    EXPECT_EQ(PS_Stack_Height(f.env->operandStack), 8);
    // A missing item counts as a stack underflow, even with a mask that accepts any type.
    EXPECT_EQ(errorName(f.env, PS_Check_Type(f.env, nullptr, -1)), "stackunderflow");
}
