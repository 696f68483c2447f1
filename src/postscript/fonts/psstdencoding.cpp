/*
 * Holds one table of glyph names indexed by character code and offers it in two forms: a lookup by
 * code, and an operator that builds a PostScript array from it. Array positions are one higher
 * than codes, so code 65 (A) sits at position 66. The table is constant, while each call of the
 * operator makes its own array, which a program can change without affecting later calls.
 */
#include "psstdencoding.h"

#include <cstring>

namespace {

// The position in the list is the code, so an entry added or removed shifts every name after it:
// space must stay at 32 and A at 65. Some glyphs appear twice, such as ae at 240 and 241, so a
// name doesn't lead back to a single code.
const char *const kNames[256] = {
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", "space", "exclam", "quotedbl", "numbersign",
    "dollar", "percent", "ampersand", "quoteright", "parenleft", "parenright", "asterisk", "plus", "comma",
    "hyphen", "period", "slash", "zero", "one", "two", "three", "four", "five", "six", "seven", "eight",
    "nine", "colon", "semicolon", "less", "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F",
    "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "quoteleft", "a", "b", "c", "d",
    "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y",
    "z", "braceleft", "bar", "braceright", "asciitilde", ".notdef", "Aacute", "Acircumflex", "Atilde",
    "Adieresis", "Aring", "Ccedilla", "Egrave", "Ecircumflex", "Edieresis", "Iacute", "Icircumflex",
    "Idieresis", "aacute", "atilde", "ntilde", "egrave", "eacute", "ecircumflex", "edieresis", "otilde",
    "ugrave", "uacute", "ucircumflex", "copyright", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", "exclamdown", "cent", "sterling", "fraction", "yen", "florin",
    "section", "currency", "quotesingle", "quotedblleft", "guillemotleft", "guilsinglleft", "guilsinglright",
    "fi", "fl", ".notdef", "endash", "dagger", "daggerdbl", "periodcentered", ".notdef", "paragraph",
    "bullet", "quotesinglbase", "quotedblbase", "quotedblright", "guillemotright", "ellipsis", "perthousand",
    ".notdef", "questiondown", "Agrave", "grave", "acute", "circumflex", "tilde", "macron", "breve",
    "dotaccent", "dieresis", "Eacute", "ring", "cedilla", "Igrave", "hungarumlaut", "ogonek", "caron",
    "emdash", "Ntilde", "Ograve", "Oacute", "Ocircumflex", "Otilde", "Odieresis", ".notdef", ".notdef",
    "Ugrave", "Uacute", "Ucircumflex", "Udieresis", "Ydieresis", ".notdef", ".notdef", "agrave", "AE",
    "acircumflex", "ordfeminine", "adieresis", "aring", ".notdef", "ccedilla", "Lslash", "Oslash", "OE",
    "ordmasculine", "igrave", "iacute", "icircumflex", "idieresis", "ae", "ae", "ograve", "oacute",
    "ocircumflex", "dotlessi", "odieresis", "lslash", "lslash", "oslash", "oe", "germandbls", "udieresis",
    "ydieresis", ".notdef", ".notdef",
};

} // namespace

const char *PS_Standard_Encoding_Name(int32_t code)
{
    // The range test comes before the table is read, so a negative code or one above 255 never
    // indexes it.
    return code >= 0 && code < 256 ? kNames[code] : ".notdef";
}

PS_Item *PS_Function_StandardEncoding(PS_Environment *env)
{
    PS_Item *array = PS_Create_Array_Item(env, 256);
    if (!array)
        return nullptr;
    // One item serves every undefined position, instead of a new item for each.
    PS_Item *notdef = PS_Create_Name_Item(env, PS_String(".notdef"));
    for (int32_t c = 0; c < 256; ++c) {
        // The names are compared by their text, since equal string literals need not share an
        // address.
        PS_Item *name = std::strcmp(kNames[c], ".notdef") == 0 ? notdef : PS_Create_Name_Item(env, PS_String(kNames[c]));
        // The array takes one reference per position, so the shared .notdef gains 52.
        PS_Array_Put(env, array, c + 1, name);
    }
    // Normally the array's references keep the shared item alive. It is released here only if no
    // position took one.
    if (notdef && PS_Item_Refs(notdef) == 0)
        PS_Release_Item(env, &notdef);
    PS_Push_Operand(env, array);
    // The array is handed over on the operand stack, and null means no error; seac relies on both
    // when it pops the array.
    return nullptr;
}
