#pragma once
// The scanner: PostScript level 1 tokens from a character source, one item per call, with the
// DSC comments that set the BoundingBox and keep procset resources from running twice.
#include "psenv.h"

// The next character of the text being scanned; 4 (EOT) at its end and on every call after it.
typedef char (*PS_Char_Source)(PS_Environment *env);

constexpr char PS_EOT = 4;

// Skips white space and comments; the token is a new item with no reference, or none at the end
// of the text or when only comments were read. lookahead holds the first unread character.
void PS_Scan_Token(PS_Environment *env, char &lookahead, PS_Item *&token, PS_Char_Source source);
// The text of an executable name read without its item: it points into the scanned stream and
// holds until the stream is next read.
struct PS_Bare_Name {
    const char *text;
    int32_t length;
};
// PS_Scan_Token, except that a short executable name lying inside a plain file's stream is not
// made into an item: token stays none and *bare gets its text (length 0 for any other token).
void PS_Scan_Token_Or_Name(PS_Environment *env, char &lookahead, PS_Item *&token, PS_Char_Source source,
                           PS_Bare_Name *bare);
struct PS_Input_Stream;
// The token at lookahead of the running file on top of the exec stack, whose plain stream (good,
// not under eexec) is given, read without the general scan: white space inside the stream is
// skipped, then a token that starts as a number is read as PS_Scan_Token reads it (1), or a name
// as PS_Scan_Token_Or_Name leaves it bare (2, where bare is given). 0 for any other token, the
// white space before it read, nothing of it: the general scan goes on from lookahead.
int32_t PS_Scan_Plain_Token(PS_Environment *env, PS_Input_Stream *stream, char &lookahead, PS_Item *&token,
                            PS_Bare_Name *bare);
// kind: PS_TYPE_INTEGER when the text is a valid radix number, PS_TYPE_NAME otherwise.
int32_t PS_Scan_Radix(const PS_String &text, int32_t &kind);
uint8_t PS_Hex_Byte(char first, char second);
void PS_DSC_Comment(PS_Environment *env, char &lookahead, PS_Char_Source source);
// The needed-procset handling and the procset body of the DSC comments.
void PS_DSC_Need_Procset(PS_Environment *env, const PS_String &fullName, const PS_String &name);
void PS_DSC_Begin_Procset(PS_Environment *env, const PS_String &fullName, const PS_String &name, char &lookahead,
                          PS_Char_Source source, const char *endText);
