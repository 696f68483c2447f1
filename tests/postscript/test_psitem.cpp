// Items, their reference counts and value records, stacks and the environment record.
#include "psfixtures.h"
#include "pspath.h"

#include <climits>
#include <vector>

TEST(PsItem, ReferenceCountFreesAtZero)
{
    EnvFixture f;
    PS_Item *i = PS_Create_Integer_Item(f.env, 7);
    ASSERT_NE(i, nullptr);
    // A new item belongs to nobody. The first holder brings the count to 1, and losing the last
    // holder frees the item.
    EXPECT_EQ(i->refs, 0);
    PS_Push_Operand(f.env, i);
    EXPECT_EQ(i->refs, 1);
    // Popping hands the stack's reference to the caller, who must release it.
    PS_Item *popped = PS_Pop_Operand(f.env);
    EXPECT_EQ(popped, i);
    PS_Release_Item(f.env, &popped);
    EXPECT_EQ(popped, nullptr);
    // A fresh item never referenced is freed directly.
    PS_Item *fresh = PS_Create_String_Item(f.env, PS_String("abc"));
    // Only for an item without holders. Like the release, it also clears the caller's pointer.
    PS_Free_Item(f.env, &fresh);
    EXPECT_EQ(fresh, nullptr);
}

TEST(PsItem, TwoIntervalsShareOneBody)
{
    EnvFixture f;
    PS_Item *array = held(PS_Create_Array_Item(f.env, 4));
    // Elements are counted from 1.
    for (int k = 1; k <= 4; ++k)
        ASSERT_TRUE(PS_Array_Put(f.env, array, k, PS_Create_Integer_Item(f.env, 10 * k)));
    // Start 2 and length 2 cover 20 and 30, and the next interval covers 30 and 40, so both share
    // the element 30.
    PS_Item *a = held(PS_Create_Subarray_Item(f.env, array, 2, 2));
    PS_Item *b = held(PS_Create_Subarray_Item(f.env, array, 3, 2));
    // Only the first array item goes. The body stays because each interval holds it, which gives
    // the count 2 below.
    PS_Release_Item(f.env, &array);
    EXPECT_EQ(a->value.array->body->refs, 2);
    PS_Release_Item(f.env, &a);
    ASSERT_NE(b->value.array->body, nullptr);
    EXPECT_EQ(PS_Array_Element(b, 1)->value.integer, 30);
    EXPECT_EQ(PS_Array_Element(b, 2)->value.integer, 40);
    // The limit is the interval's own length, 2, and not that of the body behind it.
    EXPECT_EQ(PS_Array_Element(b, 3), nullptr);
    PS_Release_Item(f.env, &b);

    PS_Item *s = held(PS_Create_String_Item(f.env, PS_String("hello")));
    PS_Item *sub = held(PS_Create_Substring_Item(f.env, s, 2, 3));
    PS_Release_Item(f.env, &s);
    // The source string is already released, so the text has to come from the shared body: "hello"
    // from position 2, three characters.
    EXPECT_EQ(text(PS_String_Text(sub)), "ell");
    PS_Release_Item(f.env, &sub);

    PS_Item *zeros = held(PS_Create_String_Item(f.env, 3));
    const PS_String z = PS_String_Text(zeros);
    EXPECT_EQ(z.length(), 3);
    // Compared with an explicit length, since a C string would end at the first zero.
    EXPECT_EQ(std::string(z.data(), 3), std::string(3, '\0'));
    PS_Release_Item(f.env, &zeros);
}

TEST(PsItem, DictionaryCapacitiesAreOddPrimes)
{
    EnvFixture f;
    // The capacity is the first odd prime that is not below the request and at least 3. For 25 the
    // candidates 25 to 28 all have divisors, so it is 29.
    struct Case {
        int32_t request, capacity;
    } cases[] = {{0, 3}, {1, 3}, {2, 3}, {9, 11}, {25, 29}, {50, 53}, {65535, 65537}};
    for (const Case &c : cases) {
        PS_Item *d = held(PS_Create_Dict_Item(f.env, c.request));
        ASSERT_NE(d, nullptr) << c.request;
        EXPECT_EQ(d->value.dict->capacity, c.capacity) << c.request;
        PS_Release_Item(f.env, &d);
    }
    // The squares 4, 9, 25, 49 and 121 catch a divisor search that stops one step before the root.
    // The last row is the largest 32-bit integer, where squaring a divisor in 32 bits could
    // overflow.
    struct Prime {
        int32_t n;
        bool prime;
    } primes[] = {{1, false}, {2, true}, {3, true}, {4, false}, {9, false}, {25, false},
                  {29, true}, {49, false}, {121, false}, {65537, true}, {2147483647, true}};
    for (const Prime &p : primes)
        EXPECT_EQ(PS_Is_Prime(p.n), p.prime) << p.n;
}

TEST(PsItem, BadSizesGiveNoItem)
{
    EnvFixture f;
    // -1, 0 and 2^31 - 1 for every record with a size: no item where it cannot be held, never
    // a short block.
    struct Case {
        const char *what;
        // With 8-byte pointers, (1 << 29) + 1 slots need 2^32 + 8 bytes. Computed in 32 bits that
        // would be a block of 8 bytes, which is why this size is tried.
        int32_t size;
        bool item;
    } cases[] = {
        {"string", -1, false}, {"string", 0, true},  {"string", INT32_MAX, false}, {"string", 65536, false},
        {"array", -1, false},  {"array", 0, true},   {"array", INT32_MAX, false},  {"array", (1 << 29) + 1, false},
        {"dict", -1, false},   {"dict", 0, true},    {"dict", INT32_MAX, false},   {"dict", 65536, false},
        {"stack", -1, false},  {"stack", 0, true},   {"stack", INT32_MAX, false},  {"stack", (1 << 29) + 1, false},
        {"exec", -1, false},   {"exec", 0, true},    {"exec", INT32_MAX, false},
    };
    for (const Case &c : cases) {
        const std::string w = c.what;
        testing::internal::CaptureStdout();
        PS_Item *item = w == "string" ? PS_Create_String_Item(f.env, c.size)
                        : w == "array" ? PS_Create_Array_Item(f.env, c.size)
                        : w == "dict"  ? PS_Create_Dict_Item(f.env, c.size)
                        : w == "stack" ? PS_Create_Stack_Item(f.env, c.size)
                                       : PS_Create_Exec_Stack_Item(f.env, c.size);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(item != nullptr, c.item) << w << " " << c.size;
        // Strings and arrays fail without a checked message. An exec stack reports under the name
        // of the plain stack.
        if (!c.item && (w == "dict" || w == "stack" || w == "exec"))
            EXPECT_EQ(out, w == "dict" ? "(PS_Create_Dict_Item) FATAL Cannot create item \n"
                                       : "(PS_Create_Stack_Item) FATAL Cannot create item \n")
                << w << " " << c.size;
        // Runs for rows without an item too, so both calls have to accept a null item.
        PS_Ref_Item(item);
        PS_Release_Item(f.env, &item);
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(PS_Create_Dict_Item(nullptr, 5), nullptr);
    EXPECT_EQ(PS_Create_Stack_Item(nullptr, 5), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(PS_Create_Dict_Item) FATAL Cannot create item \n"
                                                      "(PS_Create_Stack_Item) FATAL Cannot create item \n");
}

TEST(PsItem, SeventyThousandHoldersNeverWrap)
{
    EnvFixture f;
    PS_Item *array = held(PS_Create_Array_Item(f.env, 70000));
    ASSERT_NE(array, nullptr);
    PS_Item *one = PS_Create_String_Item(f.env, PS_String("shared"));
    // Each slot takes a reference of its own. 70000 is past the range of any 16-bit count, where
    // it would wrap to 70000 - 65536 = 4464.
    for (int k = 1; k <= 70000; ++k)
        ASSERT_TRUE(PS_Array_Put(f.env, array, k, one));
    EXPECT_EQ(PS_Item_Refs(one), 70000);
    // The field in the item stops at its largest value, so the true number of holders must be
    // asked for with PS_Item_Refs.
    EXPECT_EQ(one->refs, INT16_MAX);
    // Releasing all but the last slot keeps the item alive (ASan would see a use after free).
    for (int k = 1; k < 70000; ++k)
        ASSERT_TRUE(PS_Array_Put(f.env, array, k, nullptr));
    // The count has to come down exactly from beyond the 16-bit range. If it had lost some holders
    // on the way up, the item would be gone before the last slot.
    EXPECT_EQ(PS_Item_Refs(one), 1);
    EXPECT_EQ(text(PS_String_Text(one)), "shared");
    PS_Release_Item(f.env, &array);
}

TEST(PsItem, StacksPushPopPeek)
{
    EnvFixture f;
    PS_Item *stack = held(PS_Create_Stack_Item(f.env, 3));
    PS_Item *items[4];
    for (int i = 0; i < 4; ++i)
        items[i] = held(PS_Create_Integer_Item(f.env, i));
    testing::internal::CaptureStdout();
    for (PS_Item *i : items)
        PS_Push_Stack(stack, i);
    // The fourth push onto the full stack is dropped without a word or a reference.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(PS_Stack_Height(stack), 3);
    // Only the test's own reference is left, so the dropped item is not leaked by the stack.
    EXPECT_EQ(items[3]->refs, 1);
    // Depth 1 is the top. After 0, 1 and 2 are pushed, depth 1 gives 2 and depth 3 gives 0. Depths
    // outside the stack give no item, shown here as -1.
    struct Peek {
        int32_t depth;
        int value;
    } peeks[] = {{1, 2}, {3, 0}, {0, -1}, {4, -1}};
    for (const Peek &p : peeks) {
        PS_Item *got = PS_Get_Stack_Item(stack, p.depth);
        EXPECT_EQ(got ? got->value.integer : -1, p.value) << p.depth;
    }
    testing::internal::CaptureStdout();
    PS_Push_Stack(stack, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can only match at the start, so this tests the beginning
    // of the message.
    EXPECT_EQ(out.rfind(">>> Error PS_Push_Stack ", 0), 0u) << out;
    PS_Clear_Stack(f.env, stack);
    EXPECT_EQ(PS_Stack_Height(stack), 0);
    EXPECT_EQ(PS_Pop_Stack(stack), nullptr);
    for (PS_Item *&i : items)
        PS_Release_Item(f.env, &i);
    PS_Release_Item(f.env, &stack);
}

// Operands dropped together: more items left without a holder than go back to the pool in one
// call, a composite among them, one the test still holds and one past the 16-bit count. Each loses
// exactly the stack's reference, and every byte of the ones freed comes back.
TEST(PsItem, DroppingTheTopReleasesEachOnce)
{
    EnvFixture f;
    PS_Stack *s = PS_Stack_Of(f.env->operandStack);
    ASSERT_NE(s, nullptr);
    // 40000 slots bring the shared item past 32767, the largest value of its 16-bit count.
    PS_Item *array = held(PS_Create_Array_Item(f.env, 40000));
    PS_Item *many = PS_Create_Real_Item(f.env, 2.5f);
    for (int k = 1; k <= 40000; ++k)
        ASSERT_TRUE(PS_Array_Put(f.env, array, k, many));
    PS_Item *kept = held(PS_Create_String_Item(f.env, PS_String("kept")));
    PS_Push_Operand(f.env, PS_Create_Integer_Item(f.env, -1));
    // Taken when the bottom item and the two shared ones already exist. What is made after this
    // has the stack as its only holder and must be gone after the drop.
    const int64_t before = VM_Bytes_Used();
    PS_Push_Operand(f.env, many);
    PS_Push_Operand(f.env, kept);
    PS_Push_Operand(f.env, PS_Create_String_Item(f.env, PS_String("only the stack")));
    for (int k = 0; k < 11; ++k)
        PS_Push_Operand(f.env, PS_Create_Integer_Item(f.env, k));
    PS_Push_Operand(f.env, kept);
    // One at the bottom, many, kept and a string, eleven integers, and kept once more make 16.
    ASSERT_EQ(s->top, 16);
    PS_Drop_Stack_Top(f.env, s, 15);
    EXPECT_EQ(s->top, 1);
    EXPECT_EQ(VM_Bytes_Used(), before);
    // Was 3: one reference for the test and two for the stack. Each appearance on the stack gives
    // back its own.
    EXPECT_EQ(PS_Item_Refs(kept), 1);
    EXPECT_EQ(text(PS_String_Text(kept)), "kept");
    EXPECT_EQ(PS_Item_Refs(many), 40000);
    EXPECT_EQ(PS_Get_Operand(f.env, 1)->value.integer, -1);
    // More than the stack holds takes what there is.
    PS_Drop_Stack_Top(f.env, s, 3);
    EXPECT_EQ(s->top, 0);
    PS_Release_Item(f.env, &kept);
    PS_Release_Item(f.env, &array);
}

TEST(PsItem, ExecStackPositions)
{
    EnvFixture f;
    // Even an empty procedure starts at position 1.
    PS_Item *proc = PS_Create_Array_Item(f.env, 0);
    proc->executable = 1;
    // Items that are worked through step by step start at position 1, and those handled in one go
    // have 0.
    struct Case {
        PS_Item *item;
        int16_t position;
    } cases[] = {
        {proc, 1},
        {PS_Create_String_Item(f.env, PS_String("s")), 1},
        {PS_Create_Dict_Item(f.env, 1), 1},
        {PS_Create_Stack_Item(f.env, 1), 1},
        {PS_Create_Exec_Name_Item(f.env, PS_String("n")), 0},
        {PS_Create_Operator_Item(f.env, 5), 0},
        {PS_Create_Integer_Item(f.env, 1), 0},
    };
    for (const Case &c : cases) {
        // The items are new, so the exec stack becomes their only holder.
        PS_Push_Exec(f.env, c.item);
        ASSERT_NE(PS_Stack_Position(f.env->execStack, 1), nullptr);
        EXPECT_EQ(*PS_Stack_Position(f.env->execStack, 1), c.position) << c.item->type;
    }
    // Only an exec stack keeps positions beside its items.
    EXPECT_EQ(PS_Stack_Position(f.env->operandStack, 1), nullptr);
}

TEST(PsItem, NewEnvironment)
{
    EnvFixture f;
    ASSERT_NE(f.env, nullptr);
    EXPECT_EQ(PS_Stack_Height(f.env->operandStack), 0);
    EXPECT_EQ(PS_Stack_Height(f.env->execStack), 0);
    EXPECT_EQ(PS_Stack_Height(f.env->charstringStack), 0);
    EXPECT_EQ(f.env->operandStack->value.stack->capacity, 2000);
    EXPECT_EQ(f.env->execStack->value.stack->capacity, 250);
    EXPECT_NE(f.env->execStack->value.stack->positions, nullptr);
    EXPECT_EQ(f.env->systemdict->value.dict->capacity, 2053);
    EXPECT_EQ(f.env->systemdict->access, 1);
    EXPECT_EQ(f.env->userdict->access, 0);
    // The limits start the wrong way round, the lower one huge and the upper one close to 0, so
    // that the first point sets both.
    EXPECT_EQ(f.env->BoundingBox[0], 3.37e38f);
    EXPECT_EQ(f.env->BoundingBox[1], 8.43e-37f);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_TRUE(PS_MTH_Equal_Floats(f.env->defaultMatrix, identity, 9));
    // A sum of 0 stands for all these flags being off.
    EXPECT_EQ(f.env->trace + f.env->dsc + f.env->inStopped + f.env->stop + f.env->exit, 0);
    ASSERT_NE(PS_Current_GState(f.env), nullptr);
    // Freeing an environment that was never made has to do nothing.
    PS_Environment *none = nullptr;
    PS_Free_Environment(&none);
    EXPECT_EQ(PS_Current_GState(nullptr), nullptr);
}

TEST(PsItem, SmallPrimitives)
{
    uint32_t state = 0;
    // The state steps to state * 69069 + 1 modulo 2^32, and the result is the new state divided by
    // 2^32. From 0 this gives state 1.
    EXPECT_EQ(PS_MTH_Random(&state), float(1.0 / 4294967296.0));
    EXPECT_EQ(state, 1u);
    state = 0xffffffffu;
    EXPECT_EQ(PS_MTH_Random(&state), float(double(0xffffffffu * 69069u + 1u) / 4294967296.0));
    // The plain byte is the cipher byte combined by exclusive or with the high byte of the key: 0
    // with 55665 gives 217. The next key depends on the cipher byte, modulo 65536. The second row
    // is computed unsigned because 65790 * 52845 no longer fits a signed 32-bit integer.
    struct Decrypt {
        uint8_t cipher;
        uint16_t key, plain, next;
    } decrypts[] = {{0x00, 55665, uint16_t(0x00 ^ (55665 >> 8)), uint16_t((0 + 55665) * 52845u + 22719u)},
                    {0xff, 0xffff, uint16_t(0xff ^ 0xff), uint16_t((0xffu + 0xffffu) * 52845u + 22719u)}};
    for (const Decrypt &d : decrypts) {
        uint16_t key = d.key;
        EXPECT_EQ(PS_Eexec_Decrypt(d.cipher, &key), d.plain);
        EXPECT_EQ(key, d.next);
    }
    // A gray this close to black is taken as exactly 0.
    EXPECT_EQ(PS_Gray_Of_RGB(0.003f, 0.003f, 0.003f), 0.0f);
    // The plain mean of the three components, (0.3 + 0.6 + 0.9) / 3, without weights.
    EXPECT_FLOAT_EQ(PS_Gray_Of_RGB(0.3f, 0.6f, 0.9f), 0.6f);
    // Red is in the lowest byte, and each component is cut to 8 bits, so 0x1ff must not spill into
    // green.
    EXPECT_EQ(PS_Pack_RGB(0x1ff, 2, 3), 0xff | 2 << 8 | 3 << 16);
    // The two versions differ at zero: the double one gives 1 and the float one gives -1, so they
    // can't be swapped.
    EXPECT_EQ(PS_MTH_Sign(0.0), 1);
    EXPECT_EQ(PS_MTH_Sign_Float(0.0f), -1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(PS_Null_Function(nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(PS_Image_Font : PS_Null_Function) Environment NIL !!\n");
}

TEST(PsItem, EachAllocationFailingInTurn)
{
    // Building an environment and a few composite items with the n-th allocation failing: no
    // crash, no leak, the counters come back.
    for (int32_t n = 1; n <= 400; ++n) {
        // Made anew in each round, so a leak shows up at the allocation that caused it.
        VmBalance balance;
        // Set before the environment is created, so its own allocations are counted as well.
        VM_Set_Fail_After(n);
        testing::internal::CaptureStdout();
        PS_Environment *env = PS_Create_Environment();
        if (env) {
            // What a holder does not take is freed: each step owns its fresh items.
            PS_Item *a = held(PS_Create_Array_Item(env, 3));
            // Any of these may be null when its allocation fails, and the calls below have to cope
            // with that.
            PS_Item *s = held(PS_Create_String_Item(env, PS_String("abc")));
            PS_Item *n = held(PS_Create_Name_Item(env, PS_String("name")));
            PS_Array_Put(env, a, 1, s);
            PS_Array_Put(env, a, 2, n);
            PS_Item *sub = held(PS_Create_Subarray_Item(env, a, 1, 2));
            PS_Push_Operand(env, a);
            PS_Push_Operand(env, sub);
            // A failed put returns an error item, which the caller has to release like any other.
            PS_Item *e = PS_Dict_Put_Name(env, env->userdict, PS_String("k"), a);
            PS_Release_Item(env, &e);
            for (PS_Item **i : {&a, &s, &n, &sub})
                PS_Release_Item(env, i);
        }
        // Also runs when no environment came about, so a null pointer has to be accepted.
        PS_Destroy_Environment(&env);
        testing::internal::GetCapturedStdout();
        // Read before the setting below is changed, so that the number belongs to this round.
        const bool failed = VM_Failures() > 0;
        VM_Set_Fail_After(0);
        // No allocation failed, so n is past the number that the round makes, and larger values
        // would only repeat it.
        if (!failed)
            break;
    }
}
