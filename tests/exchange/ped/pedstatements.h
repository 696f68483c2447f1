/*
 * Parses a feature text into a statement list on construction and releases the list and its
 * context on destruction. A test finds statements by type or name and hands the list and the name
 * table to the functions it checks. The name table belongs to the context, so it must not be used
 * after the object is gone.
 */
#pragma once
// A feature text parsed into its statement list, for the queries over it.
#include "pedparse.h"
#include "sidtable.h"

#include <string>

struct Parsed {
    PedContext *context = pedContextNew();
    PedStatementList list{};

    explicit Parsed(const std::string &text)
    {
        pedSetMessageSink(nullptr);
        pedParseText(context, "text", text.data(), uint32_t(text.size()), &list, pedAppendStatement);
    }
    ~Parsed()
    {
        pedStatementListRelease(&list);
        pedContextFree(&context);
    }
    // A copy would hold the same list and context pointers, and both destructors would release
    // them.
    Parsed(const Parsed &) = delete;
    Parsed &operator=(const Parsed &) = delete;

    SidTable *sids() const { return context->sids; }
    int32_t sid(const char *name) const { return int32_t(SidTableLookupSid(context->sids, name)); }
    // The first statement of a type (after from), -1 when none.
    int find(int type, int from = 0) const
    {
        // The start index is itself searched, so continuing after a hit needs that index plus one.
        for (uint32_t i = uint32_t(from); i < list.count; ++i)
            if (list.items[i].type == type)
                return int(i);
        return -1;
    }
    int findNamed(int type, const char *name) const
    {
        for (uint32_t i = 0; i < list.count; ++i)
            if (list.items[i].type == type && list.items[i].sid == sid(name))
                return int(i);
        return -1;
    }
    std::string name(int32_t id) const { return SidTableGetString(context->sids, uint32_t(id)); }
};
