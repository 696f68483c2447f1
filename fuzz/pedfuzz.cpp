// Feeds any bytes to the feature-file parser: unterminated strings and
// include names, long tokens, NUL bytes, deep brackets. Every problem must
// come out as a message, never as a crash, a hang or a leak.
#include "pedfuzz.h"

#include "pedgrammar.h"
#include "pedparse.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void countMessage(const char *, int) {}

// The dumps write to standard output; a run keeps its output quiet.
struct QuietStdout {
    int saved = -1;
    QuietStdout()
    {
        fflush(stdout);
        saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            close(null);
        }
    }
    ~QuietStdout()
    {
        fflush(stdout);
        if (saved >= 0) {
            dup2(saved, 1);
            close(saved);
        }
    }
};

bool parseKeepsDepth(PedContext *c, const PedStatement *s, PedStatementList *out)
{
    const int before = pedAttributeDepth();
    pedParseStatementText(c, s, out, pedAppendStatement);
    return pedAttributeDepth() == before;
}

} // namespace

int fuzzPed(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    pedSetMessageSink(countMessage);
    PedContext *c = pedContextNew();
    PedStatementList list{};
    int result = 0;
    const int before = pedAttributeDepth();
    pedParseText(c, "fuzz", data, uint32_t(size), &list, pedAppendStatement);
    if (pedAttributeDepth() != before)
        result = -2;
    const int count = int(list.count);
    {
        QuietStdout quiet;
        pedSortStatements(&list);
        pedDumpStatements(pedContextSids(c), &list);
        pedContextDump(c);
    }
    // Blocks and rules again alone; a budget keeps big inputs quick.
    uint64_t budget = 4u << 20;
    for (uint32_t i = 0; i < list.count && result == 0; ++i) {
        const PedStatement s = list.items[i];
        if (s.size > budget)
            continue;
        budget -= s.size;
        PedStatementList again{};
        if (!parseKeepsDepth(c, &s, &again))
            result = -2;
        pedStatementListRelease(&again);
    }
    // A batch at the first statements' places, overlapping when they nest.
    PedTextBuffer *text = pedFileText(c, -1);
    if (result == 0 && text && list.count) {
        const std::string old(reinterpret_cast<const char *>(text->data), text->count);
        PedEditList edits{};
        bool overlap = false;
        const uint32_t n = list.count < 6 ? list.count : 6;
        for (uint32_t i = 0; i < n; ++i) {
            const PedStatement &s = list.items[i];
            const PedTextSlice target{s.pos, s.size, s.pstr};
            for (uint32_t j = 0; j < i; ++j) {
                const PedStatement &o = list.items[j];
                overlap = overlap || (o.pos < s.pos + s.size && s.pos < o.pos + o.size);
            }
            pedEditListAddText(&edits, &target, i & 1 ? "" : "pos a b -5;");
        }
        const int status = pedEditListApply(&edits);
        const std::string now(reinterpret_cast<const char *>(text->data), text->count);
        if (overlap && (status != PED_EDITS_OVERLAP || now != old))
            result = -2;
        pedEditListRelease(&edits);
    }
    pedStatementListRelease(&list);
    pedContextFree(&c);
    pedSetMessageSink(nullptr);
    return result == 0 ? count : result;
}

#ifdef KYV_PED_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (fuzzPed(data, size) == -2)
        __builtin_trap();
    return 0;
}
#endif
