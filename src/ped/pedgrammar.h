#pragma once
// The feature grammar's start rules and its process-wide parse state. The
// rules report what they recognise through the number, name and span hooks
// of the current context; they keep no result of their own.

enum PedStartRule : int {
    PED_RULE_FEATURE_FILE = 0,
    PED_RULE_FEATURE_BLOCK = 1,
    PED_RULE_LOOKUP_BLOCK = 2,
    PED_RULE_POSITION = 3,
};

// Runs one start rule over the lexer's current input; the first token must
// already be scanned.
void pedRunStartRule(PedStartRule rule);
// Entries of the shared attribute stack in use.
int pedAttributeDepth();
// Recovery starts afresh: the next error skips to its rule's recovery set.
void pedResetRecovery();
