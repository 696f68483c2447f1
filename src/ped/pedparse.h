#pragma once
// The parse entry points: install the message sink and hooks, push a reader
// state for the text, run one start rule over it and pop the state again.
// Problems inside the text reach only the message sink; the codes here are
// for argument, file and memory failures.
#include "pedcontext.h"
#include "pedlexer.h"

int pedSetMessageSink(PedMessageSink sink);
int pedInstallHooks(PedMessageSink sink, const PedHooks *table);

int pedParseSlice(PedContext *context, const PedTextSlice *slice, int type, void *owner, PedStatementSink sink);
int pedParseFile(PedContext *context, const char *path, void *owner, PedStatementSink sink);
int pedParseText(PedContext *context, const char *name, const void *data, uint32_t length, void *owner,
                 PedStatementSink sink);
int pedParseFileAt(PedContext *context, int index, void *owner, PedStatementSink sink);
int pedParseStatementText(PedContext *context, const PedStatement *statement, void *owner, PedStatementSink sink);
int pedRunParser(PedContext *context, int type, int (*input)());
int pedReadChar();
