// Work charged against a step budget: one step per 16 units, through the bulk hook while it is
// paired with the step hook in place, else one call of the step hook per step.
#include "psfixtures.h"

#include "psexec.h"
#include "psopshared.h"

#include <gtest/gtest.h>

namespace {

int64_t singles = 0, bulk = 0, calls = 0;
void single()
{
    ++singles;
}
void other()
{
    ++singles;
}
void inBulk(PS_Environment *, int64_t n)
{
    bulk += n;
    ++calls;
}

TEST(PsChargeWork, BulkHookStandsForSingleSteps)
{
    const struct {
        const char *name;
        void (*step)();
        void (*pairs)();
        bool bulkHook, halted;
        int64_t units, singles, bulk, calls;
    } cases[] = {
        {"paired: one call", single, single, true, false, 1000, 0, 62, 1},
        {"under 16 units: nothing", single, single, true, false, 15, 0, 0, 0},
        {"no bulk hook", single, single, false, false, 1000, 62, 0, 0},
        // A nested run that put a step hook of its own in place counts through that hook.
        {"step hook swapped", other, single, true, false, 1000, 62, 0, 0},
        {"halted: nothing", single, single, true, true, 1000, 0, 0, 0},
        {"halted, single steps: nothing", single, single, false, true, 1000, 0, 0, 0},
        {"no step hook: nothing", nullptr, nullptr, true, false, 1000, 0, 0, 0},
    };
    Started s;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        singles = bulk = calls = 0;
        s.env->stepHook = c.step;
        s.env->workHook = c.bulkHook ? inBulk : nullptr;
        s.env->workStepHook = c.pairs;
        s.env->halted = c.halted;
        PS_Charge_Work(s.env, c.units);
        EXPECT_EQ(singles, c.singles);
        EXPECT_EQ(bulk, c.bulk);
        EXPECT_EQ(calls, c.calls);
    }
    s.env->stepHook = nullptr;
    s.env->workHook = nullptr;
    s.env->workStepHook = nullptr;
    s.env->halted = 0;
}

} // namespace
