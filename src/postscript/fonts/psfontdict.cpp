/*
 * Implements the PostScript font operators on top of env->FontDirectory, which maps a key to a
 * font dictionary or to the name of a file that defines it. Each operator checks its operands,
 * pops them and returns null on success or an error item. When work on popped operands fails, they
 * are pushed back in their old order. findfont may run a font file through the interpreter, which
 * can enter findfont again; two file-level variables limit that nesting. scalefont and makefont
 * work on copies, and setfont passes the chosen font to the graphics state.
 */
#include "psfontdict.h"

#include "psconfine.h"
#include "pscopy.h"
#include "psdict.h"
#include "pserror.h"
#include "psexec.h"
#include "pshost.h"
#include "psmatrix.h"
#include "psmatrixops.h"
#include "psopshared.h"
#include "pspath.h"

#include <cstring>

namespace {

constexpr int kKey = PS_TYPE_NAME | PS_TYPE_STRING;
constexpr int kNum = PS_TYPE_INTEGER | PS_TYPE_REAL;

// Both variables are shared by the environments that run through this code. findDepth counts
// findfont calls in progress, and inFallback is set while the Helvetica substitute is being
// fetched.
int32_t findDepth = 0;
bool inFallback = false;

// Looks up a font entry by name. A found item must be released by the caller; a missing one gives
// null.
PS_Item *entry(PS_Item *font, const char *key)
{
    return PS_Dict_Get(font, PS_String(key));
}

// Runs PostScript text to its end, as the execution loop runs a string.
void runText(PS_Environment *env, const PS_String &text)
{
    // Returns without a report when nothing can be run. findFont notices this because the expected
    // font or operand does not turn up.
    if (PS_Exec_Full(env))
        return;
    PS_Item *item = PS_Create_String_Item(env, text);
    if (!item)
        return;
    // Marked executable so that the loop runs the text as a program instead of treating it as
    // string data.
    item->executable = 1;
    PS_Push_Exec(env, item);
    PS_Run_Exec(env);
}

// The path as a PostScript string literal: backslash, parentheses escaped.
PS_String literal(const PS_String &path)
{
    PS_String out("(");
    for (int32_t i = 0; i < path.length(); ++i) {
        const char c = path.data()[i];
        // Unescaped, these characters would change where the literal ends or what it contains:
        // a(1) must become (a\(1\)) to be read back as the same path.
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    out += ')';
    return out;
}

bool equals(const PS_String &s, const char *text)
{
    const size_t n = std::strlen(text);
    // Lengths are compared first, so "Helvetica-Bold" does not match "Helvetica". An empty text is
    // settled without touching the data pointer.
    return s.length() == n && (n == 0 || std::memcmp(s.data(), text, n) == 0);
}

// An EPS names fonts, not folders: only the name after the last "/" is searched for, so the
// search stays in the working folder.
PS_String withoutFolder(const PS_String &text)
{
    int32_t from = 0;
    for (int32_t i = 0; i < text.length(); ++i)
        if (text.data()[i] == '/')
            from = i + 1;
    return text.mid(from + 1, text.length() - from);
}

// Finds the font for a key in the directory, or by running its font file, or by substituting
// Helvetica. On success *found holds a reference for the caller; otherwise it stays null and the
// error is returned.
PS_Item *findFont(PS_Environment *env, PS_Item *key, PS_Item **found)
{
    *found = nullptr;
    const PS_String keyText = PS_Font_Key_Text(key);
    PS_Item *font = nullptr;
    PS_String fileText;
    if (PS_Item *v = PS_Dict_Get(env->FontDirectory, keyText)) {
        // A string or name in the directory is an alias: its text names the file to load, while
        // the font is still expected under the requested key.
        if (v->type == PS_TYPE_STRING || v->type == PS_TYPE_NAME) {
            fileText = PS_Font_Key_Text(v);
            PS_Release_Item(env, &v);
        } else {
            font = v;
        }
    } else {
        fileText = keyText;
    }
    PS_Item *e = nullptr;
    if (!font && !fileText.isEmpty()) {
        PS_String path;
        const PS_String name = withoutFolder(fileText), defaults("PS_FONTS:.XDPS$OUTLINE");
        // A confined drawing's font file is judged by its path before it is looked for.
        PS_Merge_Path(path, name, defaults);
        if (!PS_Allow_Font_File(env, path)) {
            e = PS_Error(env, "invalidfileaccess");
        } else if (!PS_File_Exists(path, name, defaults)) {
            e = PS_Error(env, "ioerror");
        } else {
            // The old entry, such as an alias, is taken out before the file runs. What the lookup
            // finds afterwards must then come from the file, not from the entry that led to it.
            PS_Item *removed = PS_Dict_Remove(env, env->FontDirectory, key);
            runText(env, literal(path) + " run");
            font = PS_Dict_Get(env->FontDirectory, keyText);
            if (!font) {
                e = PS_Error(env, "undefined");
                if (removed) {
                    // The file did not define the font, so the alias goes back for later requests.
                    // A failure to put it back is dropped, as the "undefined" error is already on
                    // its way.
                    PS_Item *put = PS_Dict_Put(env, env->FontDirectory, key, removed);
                    PS_Release_Item(env, &put);
                }
            }
            PS_Release_Item(env, &removed);
        }
    }
    // The fallback runs once per request: a fallback that itself fails does not fall back again.
    if (e && !equals(fileText, "Helvetica") && !inFallback) {
        PS_Release_Item(env, &e);
        // The height shows whether the nested findfont left a font. Without the comparison a
        // failed run would pop an operand that belongs to the caller.
        const int32_t height = PS_Stack_Height(env->operandStack);
        // The text below enters findFont again for Helvetica; with the flag set, a failure there
        // is returned instead of starting another fallback.
        inFallback = true;
        runText(env, PS_String("/Helvetica findfont"));
        inFallback = false;
        PS_Item *top = PS_Stack_Height(env->operandStack) > height ? PS_Pop_Operand(env) : nullptr;
        PS_Item *check = top ? PS_Font_Check(env, top) : PS_Error(env, "undefined");
        if (check) {
            PS_Release_Item(env, &check);
            e = PS_Error(env, "undefined");
        } else {
            // The requested key gets its own copy of Helvetica, stored in the directory, so the
            // next request for that key finds it at once without searching for the file again.
            PS_Item *copy = PS_Copy_Item_incl_Value(env, top);
            PS_Ref_Item(copy);
            e = copy ? PS_Dict_Put(env, env->FontDirectory, key, copy) : PS_Error(env, "VMerror");
            font = copy;
        }
        PS_Release_Item(env, &top);
    }
    // Fonts taken straight from the directory are checked here too. A malformed one gives an error
    // and does not lead to the fallback, which has already been passed.
    if (!e && font)
        e = PS_Font_Check(env, font);
    // A key without usable text reaches this point with neither a font nor an error and is
    // reported as "invalidfont".
    if (e || !font) {
        PS_Release_Item(env, &font);
        return e ? e : PS_Error(env, "invalidfont");
    }
    *found = font;
    return nullptr;
}

// Fills m from the font's FontMatrix, or with the identity if there is none, and returns the
// matrix item for the caller to release.
PS_Item *fontMatrixOf(PS_Item *font, float *m)
{
    PS_MTH_Identity3(m);
    PS_Item *fm = entry(font, "FontMatrix");
    if (fm)
        PS_MTH_Matrix_Item_To_Matrix(fm, m);
    return fm;
}

} // namespace

// Gives the text of a name or string key. Other types give an empty string, for which findFont
// does not look for a file.
PS_String PS_Font_Key_Text(const PS_Item *key)
{
    if (key && key->type == PS_TYPE_NAME && key->value.name)
        return *key->value.name;
    if (key && key->type == PS_TYPE_STRING)
        return PS_String_Text(key);
    return PS_String();
}

// Checks the entries a font needs and hands over its matrix, type and encoding. On success the
// caller must release the three items; on failure they are released here and a single
// "invalidfont" stands for whatever was wrong.
PS_Item *PS_Font_Check_Entries(PS_Environment *env, PS_Item *font, PS_Item **matrix, PS_Item **fontType,
                               PS_Item **encoding)
{
    *matrix = *fontType = *encoding = nullptr;
    bool ok = false;
    if (font) {
        *matrix = entry(font, "FontMatrix");
        ok = *matrix != nullptr;
        if (ok) {
            // The specific matrix error is dropped in favour of the common "invalidfont" below.
            PS_Item *e = PS_MTH_Check_Matrix_Item(env, *matrix);
            ok = !e;
            PS_Release_Item(env, &e);
        }
        if (ok) {
            *fontType = entry(font, "FontType");
            ok = *fontType && (*fontType)->type == PS_TYPE_INTEGER && (*fontType)->value.integer >= 1 &&
                 (*fontType)->value.integer <= 3;
        }
        if (ok) {
            *encoding = entry(font, "Encoding");
            // The encoding needs one element for each of the 256 character codes.
            ok = *encoding && (*encoding)->type == PS_TYPE_ARRAY && PS_Array_Length(*encoding) == 256;
        }
        if (ok) {
            // FontBBox only has to be present; its content is not examined here.
            PS_Item *box = entry(font, "FontBBox");
            ok = box != nullptr;
            PS_Release_Item(env, &box);
        }
        // Type 3 fonts draw their characters by a procedure of their own, so BuildChar is required
        // for them alone.
        if (ok && (*fontType)->value.integer == 3) {
            PS_Item *build = entry(font, "BuildChar");
            ok = build != nullptr;
            PS_Release_Item(env, &build);
        }
    }
    if (ok)
        return nullptr;
    // A check that fails early leaves the later items null, so these calls also receive pointers
    // to null.
    PS_Release_Item(env, matrix);
    PS_Release_Item(env, fontType);
    PS_Release_Item(env, encoding);
    return PS_Error(env, "invalidfont");
}

// Answers whether a font is usable, for callers that do not need its parts; the items fetched for
// the check are released again.
PS_Item *PS_Font_Check(PS_Environment *env, PS_Item *font)
{
    if (!font)
        return PS_Error(env, "invalidfont");
    // FontType comes first, so that a non-dict fails the first lookup.
    PS_Item *type = entry(font, "FontType");
    const bool typeOk = type && type->type == PS_TYPE_INTEGER && type->value.integer >= 1 && type->value.integer <= 3;
    PS_Release_Item(env, &type);
    if (!typeOk)
        return PS_Error(env, "invalidfont");
    PS_Item *m = nullptr, *t = nullptr, *enc = nullptr;
    PS_Item *e = PS_Font_Check_Entries(env, font, &m, &t, &enc);
    PS_Release_Item(env, &m);
    PS_Release_Item(env, &t);
    PS_Release_Item(env, &enc);
    return e;
}

// Takes a checked font apart for use. The items returned through the pointers belong to the
// caller. Metrics, Kerning and CharStrings are not checked, so they may be null even on success.
PS_Item *PS_Font_Unpack(PS_Environment *env, PS_Item *font, PS_Item **fontType, float *matrix, PS_Item **encoding,
                        PS_Item **metrics, PS_Item **kerning, PS_Item **charStrings, PS_Item **buildChar)
{
    PS_MTH_Identity3(matrix);
    *fontType = *encoding = *metrics = *kerning = *charStrings = *buildChar = nullptr;
    if (!font)
        return PS_Error(env, "invalidfont");
    PS_Item *fm = nullptr;
    if (PS_Item *e = PS_Font_Check_Entries(env, font, &fm, fontType, encoding))
        return e;
    PS_MTH_Matrix_Item_To_Matrix(fm, matrix);
    PS_Release_Item(env, &fm);
    *metrics = entry(font, "Metrics");
    // BuildChar is fetched for type 3, Kerning and CharStrings for types 1 and 2. The pointers of
    // the other group stay null from the start of the function.
    if ((*fontType)->value.integer == 3) {
        *buildChar = entry(font, "BuildChar");
    } else {
        *kerning = entry(font, "Kerning");
        *charStrings = entry(font, "CharStrings");
    }
    return nullptr;
}

// Stack: key font -> font. The dictionary's entries are not examined here; findfont checks them
// when the font is requested.
PS_Item *PS_Function_definefont(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_DICT, kKey))
        return e;
    PS_Item *font = PS_Pop_Operand(env);
    PS_Item *key = PS_Pop_Operand(env);
    if (PS_Item *e = PS_Dict_Put(env, env->FontDirectory, key, font)) {
        // The key was below the font, so it goes back first.
        PS_Push_Back(env, key);
        PS_Push_Back(env, font);
        return e;
    }
    env->currentFontName = PS_Font_Key_Text(key);
    PS_Release_Item(env, &key);
    PS_Push_Back(env, font);
    return nullptr;
}

PS_Item *PS_Function_findfont(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, kKey))
        return e;
    // A font file that asks for itself, or an alias chain, would otherwise nest without end.
    if (findDepth >= PS_MAX_FINDFONT_DEPTH)
        return PS_Error(env, "limitcheck");
    PS_Item *key = PS_Pop_Operand(env);
    // The counter covers the whole search, including a font file that calls findfont itself.
    // findFont reports errors by returning them, so the decrement is reached on failure as well.
    ++findDepth;
    PS_Item *font = nullptr;
    PS_Item *e = findFont(env, key, &font);
    --findDepth;
    if (e) {
        PS_Push_Back(env, key);
        return e;
    }
    PS_Release_Item(env, &key);
    PS_Push_Back(env, font);
    return nullptr;
}

// Stack: font scale -> font'. The original font is left as it is, and the copy receives the scaled
// FontMatrix.
PS_Item *PS_Function_scalefont(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, kNum, PS_TYPE_DICT))
        return e;
    PS_Item *scale = PS_Pop_Operand(env);
    PS_Item *font = PS_Pop_Operand(env);
    PS_Item *e = PS_Font_Check(env, font);
    PS_Item *copy = nullptr;
    if (!e) {
        copy = PS_Copy_Item_incl_Value(env, font);
        PS_Ref_Item(copy);
        if (!copy)
            e = PS_Error(env, "invalidfont");
    }
    if (!e) {
        float f[9], s[9], out[9];
        PS_Item *fm = fontMatrixOf(copy, f);
        PS_Release_Item(env, &fm);
        PS_MTH_Identity3(s);
        // Scales x and y alike: a FontMatrix entry of 0.001 with scale 12 becomes 0.012.
        s[0] = s[4] = PS_Number_Value(scale);
        PS_MTH_Mult_Matrix3(s, f, out);
        // The product goes into a new matrix item, which then replaces the FontMatrix entry of the
        // copy.
        PS_Item *m = PS_Create_Identity_Matrix_Item(env);
        PS_Ref_Item(m);
        PS_MTH_Matrix_To_Matrix_Item(env, out, m);
        e = m ? PS_Dict_Put_Name(env, copy, PS_String("FontMatrix"), m) : PS_Error(env, "VMerror");
        PS_Release_Item(env, &m);
    }
    if (e) {
        PS_Release_Item(env, &copy);
        PS_Push_Back(env, font);
        PS_Push_Back(env, scale);
        return e;
    }
    PS_Release_Item(env, &font);
    PS_Release_Item(env, &scale);
    PS_Push_Back(env, copy);
    return nullptr;
}

// Stack: font matrix -> font'. It works like scalefont with a full matrix, so [12 0 0 12 0 0] has
// the effect of 12 scalefont. Of the font itself only FontMatrix is checked.
PS_Item *PS_Function_makefont(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY, PS_TYPE_DICT))
        return e;
    PS_Item *matrix = PS_Pop_Operand(env);
    PS_Item *font = PS_Pop_Operand(env);
    PS_Item *fm = entry(font, "FontMatrix");
    PS_Item *e = PS_MTH_Check_Matrix_Item(env, matrix);
    if (!e)
        e = fm ? PS_MTH_Check_Matrix_Item(env, fm) : PS_Error(env, "typecheck");
    PS_Item *copy = nullptr;
    if (!e) {
        copy = PS_Copy_Item_incl_Value(env, font);
        PS_Ref_Item(copy);
        if (!copy)
            e = PS_Error(env, "invalidfont");
    }
    if (!e) {
        float m[9], f[9], out[9];
        PS_MTH_Matrix_Item_To_Matrix(matrix, m);
        PS_MTH_Matrix_Item_To_Matrix(fm, f);
        // The operand is the left factor, as the scale is in scalefont. The product is built in a
        // separate array because both inputs are read while it is formed.
        PS_MTH_Mult_Matrix3(m, f, out);
        // The operand's own array takes the product and becomes the new font's matrix.
        PS_MTH_Matrix_To_Matrix_Item(env, out, matrix);
        e = PS_Dict_Put_Name(env, copy, PS_String("FontMatrix"), matrix);
    }
    PS_Release_Item(env, &fm);
    if (e) {
        PS_Release_Item(env, &copy);
        PS_Push_Back(env, font);
        PS_Push_Back(env, matrix);
        return e;
    }
    PS_Release_Item(env, &font);
    PS_Release_Item(env, &matrix);
    PS_Push_Back(env, copy);
    return nullptr;
}

// The reference popped from the stack passes to the graphics state, so it is not released after
// the assignment; the font it replaces is. Without a graphics state the operand is consumed and no
// error results.
PS_Item *PS_Function_setfont(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_DICT))
        return e;
    PS_GState *gs = PS_Current_GState(env);
    PS_Item *font = PS_Pop_Operand(env);
    if (!gs) {
        PS_Release_Item(env, &font);
        return nullptr;
    }
    PS_Release_Item(env, &gs->currentFont);
    gs->currentFont = font;
    return nullptr;
}

// Pushes a null object when no font has been set, so the operator leaves a result in either case.
// The graphics state goes on holding its font.
PS_Item *PS_Function_currentfont(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    if (gs && gs->currentFont)
        PS_Push_Operand(env, gs->currentFont);
    else
        PS_Push_Operand(env, PS_Create_Null_Item(env));
    return nullptr;
}
