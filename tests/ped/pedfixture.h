/*
 * Gives a test its own context, statement list and message store, set up on construction and
 * released by the destructor. The sink is a plain function with no user pointer, so it finds its
 * object through the static pointer in active(). The object built last therefore gets the
 * messages: an earlier one has to finish parsing before the next is built, though its results stay
 * readable after that.
 */
#pragma once
// Parses a text with the standard hooks and keeps what came out: the
// statements (postfix order), the messages (pieces joined) and, for the hook
// order cases, every hook call as a line.
#include "pedparse.h"
#include "pedgrammar.h"
#include "sidtable.h"

#include <string>
#include <vector>

struct PedRun {
    PedContext *context = pedContextNew();
    PedStatementList list{};
    std::vector<std::string> messages;
    std::string pending;

    static PedRun *&active()
    {
        static PedRun *run = nullptr;
        return run;
    }
    static void sink(const char *text, int last)
    {
        PedRun *r = active();
        if (!r)
            return;
        // Pieces "a" and "b", with last set on the second, are stored as the one message "ab"; a
        // piece without last waits in pending.
        r->pending += text;
        if (last) {
            r->messages.push_back(r->pending);
            r->pending.clear();
        }
    }

    PedRun()
    {
        active() = this;
        pedSetMessageSink(sink);
    }
    ~PedRun()
    {
        active() = nullptr;
        pedStatementListRelease(&list);
        pedContextFree(&context);
        pedSetMessageSink(nullptr);
    }
    PedRun(const PedRun &) = delete;
    PedRun &operator=(const PedRun &) = delete;

    int parse(const std::string &text)
    {
        return pedParseText(context, "text", text.data(), uint32_t(text.size()), &list, pedAppendStatement);
    }
    std::string textOf(const PedStatement &s) const
    {
        return s.pstr && s.pos <= s.pstr->count ? std::string(reinterpret_cast<const char *>(s.pstr->data) + s.pos, s.size)
                                                : std::string();
    }
    std::string nameOf(const PedStatement &s) const
    {
        // -1 stands for no name and must not reach the table, where the cast would make it
        // 4294967295.
        return s.sid == -1 ? "_" : SidTableGetString(context->sids, uint32_t(s.sid));
    }
    // "type:text" per statement, or with names "type:text:name".
    std::vector<std::string> shapes(bool names = false) const
    {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < list.count; ++i) {
            const PedStatement &s = list.items[i];
            std::string line = std::to_string(s.type) + ":" + textOf(s);
            if (names)
                line += ":" + nameOf(s);
            out.push_back(line);
        }
        return out;
    }
    int count(int type) const
    {
        int n = 0;
        for (uint32_t i = 0; i < list.count; ++i)
            n += list.items[i].type == type;
        return n;
    }
};
