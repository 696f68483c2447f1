// The string operators: strings made and searched, and token, which reads one object from a
// string or a file with the scanner.
#include "psoperators.h"

#include "pserror.h"
#include "psfile.h"
#include "psopshared.h"
#include "psscan.h"

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kMaxString = 65534;

// The text token reads: one at a time (the scanner's sources take only the environment).
struct TokenSource {
    const char *text = nullptr;
    int32_t length = 0;
    int32_t next = 0;
    PS_Item *file = nullptr;
};
TokenSource source;

char fromText(PS_Environment *)
{
    if (source.next >= source.length) {
        source.next = source.length + 1;
        return PS_EOT;
    }
    const char c = source.text[source.next++];
    // The end-of-text byte inside a string would end the scan early.
    return c == PS_EOT ? '?' : c;
}

char fromFile(PS_Environment *env)
{
    return PS_File_Get_Char(env, source.file);
}

void releaseFrames(PS_Environment *env, std::vector<std::vector<PS_Item *>> &frames)
{
    for (auto &f : frames)
        for (PS_Item *&i : f)
            PS_Release_Item(env, &i);
    frames.clear();
}

// One object: a procedure in braces is read whole into an executable array. *ok is false for
// an unclosed procedure or a brace without its opening one.
PS_Item *scanObject(PS_Environment *env, char &c, PS_Char_Source read, bool *ok)
{
    *ok = true;
    std::vector<std::vector<PS_Item *>> frames;
    for (;;) {
        PS_Item *t = nullptr;
        PS_Scan_Token(env, c, t, read);
        if (!t) {
            if (c != PS_EOT)
                continue;
            *ok = frames.empty();
            releaseFrames(env, frames);
            return nullptr;
        }
        PS_Ref_Item(t);
        if (t->type == PS_TYPE_PROC) {
            PS_Release_Item(env, &t);
            frames.emplace_back();
            continue;
        }
        if (t->type == PS_TYPE_OpCode && t->value.opcode == 129 && !t->function) {
            PS_Release_Item(env, &t);
            if (frames.empty()) {
                *ok = false;
                return nullptr;
            }
            std::vector<PS_Item *> items = std::move(frames.back());
            frames.pop_back();
            PS_Item *array = PS_Create_Array_Item(env, int32_t(items.size()));
            PS_Ref_Item(array);
            for (size_t k = 0; k < items.size(); ++k) {
                PS_Array_Put(env, array, int32_t(k + 1), items[k]);
                PS_Release_Item(env, &items[k]);
            }
            if (array)
                array->executable = 1;
            t = array;
            if (!t) {
                *ok = false;
                releaseFrames(env, frames);
                return nullptr;
            }
        }
        if (frames.empty())
            return t;
        frames.back().push_back(t);
    }
}

PS_Item *search(PS_Environment *env, bool anchored)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING, PS_TYPE_STRING))
        return e;
    if (PS_Get_Operand(env, 1)->access != 0 || PS_Get_Operand(env, 2)->access != 0)
        return PS_Error(env, "invalidaccess");
    if (!PS_Operand_Room(env, 2))
        return PS_Error(env, "stackoverflow");
    PS_Item *seekItem = PS_Pop_Operand(env);
    PS_Item *stringItem = PS_Pop_Operand(env);
    const PS_String text = PS_String_Text(stringItem), seek = PS_String_Text(seekItem);
    const int32_t n = text.length(), m = seek.length();
    PS_Charge_Work(env, n);
    // The first occurrence, as PS_String::find gives it, in time linear in the text.
    int32_t p = 0;
    if (n > 0 && m > 0)
        if (const void *at = memmem(text.data(), size_t(n), seek.data(), size_t(m)))
            p = int32_t(static_cast<const char *>(at) - text.data()) + 1;
    if (p == 1 || (!anchored && p > 1)) {
        PS_Push_New(env, PS_Create_String_Item(env, text.mid(p + m, n - (p - 1) - m)));
        PS_Push_New(env, PS_Create_String_Item(env, seek));
        if (!anchored)
            PS_Push_New(env, PS_Create_String_Item(env, text.mid(1, p - 1)));
        PS_Push_New(env, PS_Create_Boolean_Item(env, true));
    } else {
        PS_Push_New(env, PS_Create_String_Item(env, text));
        PS_Push_New(env, PS_Create_Boolean_Item(env, false));
    }
    PS_Release_Item(env, &seekItem);
    PS_Release_Item(env, &stringItem);
    return nullptr;
}

} // namespace

PS_Item *PS_Discard_String(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING))
        return e;
    PS_Drop_Operand(env);
    return nullptr;
}

PS_Item *PS_Function_string(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_INTEGER))
        return e;
    const int32_t n = PS_Get_Operand(env, 1)->value.integer;
    if (n < 0)
        return PS_Error(env, "rangecheck");
    if (n > kMaxString)
        return PS_Error(env, "limitcheck");
    if (PS_VM_Exhausted(n))
        return PS_Error(env, "VMerror");
    PS_Charge_Work(env, n);
    PS_Item *s = PS_Create_String_Item(env, n);
    if (!s)
        return PS_Error(env, "VMerror");
    PS_Drop_Operand(env);
    PS_Push_Operand(env, s);
    return nullptr;
}

PS_Item *PS_Function_anchorsearch(PS_Environment *env)
{
    return search(env, true);
}

PS_Item *PS_Function_search(PS_Environment *env)
{
    return search(env, false);
}

// As in the PostScript language: a string gives the text after the object, the object and
// true, or false at its end; a file gives the object and true, or false. The scanner reads it,
// with the DSC comments off (a comment in a string must not run resources).
PS_Item *PS_Function_token(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING | PS_TYPE_FILE))
        return e;
    PS_Item *operand = PS_Get_Operand(env, 1);
    if (operand->access >= 2)
        return PS_Error(env, "invalidaccess");
    if (!PS_Operand_Room(env, 2))
        return PS_Error(env, "stackoverflow");
    operand = PS_Pop_Operand(env);
    if (operand->type == PS_TYPE_STRING)
        PS_Charge_Work(env, PS_String_Length(operand));
    const TokenSource outer = source;
    const uint8_t dsc = env->dsc;
    env->dsc = 0;
    source = TokenSource{};
    PS_String text;
    char c;
    bool ok = true;
    PS_Item *object = nullptr;
    if (operand->type == PS_TYPE_STRING) {
        text = PS_String_Text(operand);
        source.text = text.data();
        source.length = text.length();
        c = fromText(env);
        object = scanObject(env, c, fromText, &ok);
    } else {
        source.file = operand;
        c = fromFile(env);
        object = scanObject(env, c, fromFile, &ok);
    }
    // The character that ended the object is read already: a blank belongs to the object, any
    // other character to the rest.
    const int32_t rest = source.next - (c == PS_EOT || (c != PS_EOT && static_cast<signed char>(c) <= 32) ? 0 : 1);
    source = outer;
    env->dsc = dsc;
    if (!ok) {
        PS_Release_Item(env, &object);
        PS_Push_Back(env, operand);
        return PS_Error(env, "syntaxerror");
    }
    if (operand->type == PS_TYPE_STRING && object) {
        const int32_t from = rest < text.length() ? rest : text.length();
        PS_Push_New(env, PS_Create_String_Item(env, text.mid(from + 1, text.length() - from)));
    }
    const bool found = object != nullptr;
    if (found) {
        PS_Push_Operand(env, object);
        PS_Release_Item(env, &object);
    }
    PS_Push_New(env, PS_Create_Boolean_Item(env, found));
    PS_Release_Item(env, &operand);
    return nullptr;
}
