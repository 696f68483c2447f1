/*
 * Prints operands as text, in two forms that the operators share: the value form shows the content
 * of simple objects in parentheses, and the type form names a few types and leaves the rest to
 * PS_Print_Item. The single-object operators pop their operand, print it and release it, while the
 * stack operators pass one of the forms to a common walk that leaves the stack untouched. print
 * differs in that it writes raw bytes to the stream behind %stdout when there is one, and to the C
 * stdout otherwise.
 */
#include "psprintops.h"

#include "psdict.h"
#include "psdump.h"
#include "pserror.h"
#include "psfile.h"
#include "psopshared.h"

#include <cstdio>

namespace {

// Writes by length, so zero bytes inside the text are written too and percent signs are not read
// as a format.
void writeText(const PS_String &text)
{
    if (text.data() && text.length() > 0)
        std::fwrite(text.data(), 1, size_t(text.length()), stdout);
}

// Walks the operand stack from the bottom item to the top item without popping.
void printStack(PS_Environment *env, void (*print)(PS_Item *))
{
    const PS_Item *s = env->operandStack;
    if (!s || !s->value.stack)
        return;
    // Depth 1 is the top, so counting down from the height starts at the bottom item.
    for (int32_t d = PS_Stack_Height(s); d >= 1; --d)
        if (PS_Item *item = PS_Get_Operand(env, d))
            print(item);
}

// Fixes the width, because printStack takes a function with the item as its one argument.
void typeFormFive(PS_Item *item)
{
    PS_Print_Type_Form(item, 5);
}

} // namespace

void PS_Print_Value_Form(PS_Item *item)
{
    if (!item) {
        std::printf("(-nonstringval-)\n");
        return;
    }
    switch (item->type) {
    case PS_TYPE_INTEGER:
        std::printf("(%d)\n", int(item->value.integer));
        return;
    case PS_TYPE_REAL:
        std::printf("(%g)\n", double(item->value.real));
        return;
    case PS_TYPE_BOOLEAN:
        // The blank before TRUE makes both words five characters wide.
        std::printf(item->value.boolean ? "( TRUE)\n" : "(FALSE)\n");
        return;
    case PS_TYPE_STRING:
        // The text goes out as it is, with no escapes for parentheses or backslashes inside it.
        std::printf("(");
        writeText(PS_String_Text(item));
        std::printf(")\n");
        return;
    case PS_TYPE_NAME:
        std::printf("(");
        if (item->value.name)
            writeText(*item->value.name);
        std::printf(")\n");
        return;
    default:
        std::printf("(-nonstringval-)\n");
        return;
    }
}

void PS_Print_Type_Form(PS_Item *item, int width)
{
    const char *text = nullptr;
    // A null item is switched on as 0 and so ends in PS_Print_Item with the default case.
    switch (item ? item->type : 0) {
    case PS_TYPE_FILE: text = "-filetype-"; break;
    case PS_TYPE_DICT: text = "-dicttype-"; break;
    case PS_TYPE_SAVE: text = "-savetype-"; break;
    case PS_TYPE_STACK: text = "-stacktype-"; break;
    default: break;
    }
    if (text)
        std::printf("%s\n", text);
    else
        PS_Print_Item(item, width);
}

PS_Item *PS_Function_print(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING))
        return e;
    PS_Item *string = PS_Pop_Operand(env);
    const PS_String text = PS_String_Text(string);
    PS_Release_Item(env, &string);
    // The stream is looked up at each call, so a changed %stdout entry takes effect with the next
    // print.
    PS_Item *out = PS_Dict_Get(env->systemdict, PS_String("%stdout"));
    const PS_File_Record *r = PS_File_Of(out);
    std::FILE *stream = r ? static_cast<std::FILE *>(r->output) : nullptr;
    PS_Release_Item(env, &out);
    if (!stream) {
        writeText(text);
        std::fflush(stdout);
        return nullptr;
    }
    // Stops at the first byte that fails. The bytes before it have been handed to the stream and
    // the operand is already popped when ioerror is returned.
    for (int32_t i = 0; i < text.length(); ++i)
        if (std::fputc(static_cast<unsigned char>(text.data()[i]), stream) == EOF || std::ferror(stream))
            return PS_Error(env, "ioerror");
    return nullptr;
}

PS_Item *PS_Function_equalsign(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 1))
        return e;
    PS_Item *item = PS_Pop_Operand(env);
    PS_Print_Value_Form(item);
    std::fflush(stdout);
    PS_Release_Item(env, &item);
    return nullptr;
}

PS_Item *PS_Function_equalequalsign(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 1))
        return e;
    PS_Item *item = PS_Pop_Operand(env);
    PS_Print_Type_Form(item, 0);
    std::fflush(stdout);
    PS_Release_Item(env, &item);
    return nullptr;
}

PS_Item *PS_Function_stack(PS_Environment *env)
{
    printStack(env, PS_Print_Value_Form);
    std::fflush(stdout);
    return nullptr;
}

PS_Item *PS_Function_pstack(PS_Environment *env)
{
    printStack(env, typeFormFive);
    std::fflush(stdout);
    return nullptr;
}

// Checks and drops its boolean; no echo state is kept here.
PS_Item *PS_Function_echo(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_BOOLEAN))
        return e;
    PS_Drop_Operand(env);
    return nullptr;
}
