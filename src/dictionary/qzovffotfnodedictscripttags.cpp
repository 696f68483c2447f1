/*
 * Supplies the fixed texts for script tags, baseline tags and lookup types, and fills them into
 * three hashes of the dictionary. The layout comments read these hashes by a tag's four characters
 * or by a key built from table, lookup type and format, and fall back to an "unknown" wording when
 * a key has no row. The hashes therefore have to be filled before comments are made. A new script,
 * type or format needs just a row here, as long as its key is spelled the way the readers build
 * it.
 */
#include "qzovffotfnodedict.h"
#include "qzovffotfnodedicttables.h"

namespace {

// Script tags of the OpenType Layout Tag Registry; short tags keep their
// blanks. "kana" serves Hiragana too, and keeps the Katakana name.
const TextRow kScriptTags[] = {
    {"arab", "Arabic"},
    {"armn", "Armenian"},
    {"bali", "Balinese"},
    {"beng", "Bengali"},
    {"bng2", "Bengali v.2"},
    {"bopo", "Bopomofo"},
    {"brai", "Braille"},
    {"bugi", "Buginese"},
    {"buhd", "Buhid"},
    {"byzm", "Byzantine Music"},
    {"cans", "Canadian Syllabics"},
    {"cari", "Carian"},
    {"cham", "Cham"},
    {"cher", "Cherokee"},
    {"hani", "CJK Ideographic"},
    {"copt", "Coptic"},
    {"cprt", "Cypriot Syllabary"},
    {"cyrl", "Cyrillic"},
    {"DFLT", "Default"},
    {"dsrt", "Deseret"},
    {"deva", "Devanagari"},
    {"dev2", "Devanagari v.2"},
    {"ethi", "Ethiopic"},
    {"geor", "Georgian"},
    {"glag", "Glagolitic"},
    {"goth", "Gothic"},
    {"grek", "Greek"},
    {"gujr", "Gujarati"},
    {"gjr2", "Gujarati v.2"},
    {"guru", "Gurmukhi"},
    {"gur2", "Gurmukhi v.2"},
    {"hang", "Hangul"},
    {"jamo", "Hangul Jamo"},
    {"hano", "Hanunoo"},
    {"hebr", "Hebrew"},
    {"java", "Javanese"},
    {"knda", "Kannada"},
    {"knd2", "Kannada v.2"},
    {"kana", "Katakana"},
    {"kali", "Kayah Li"},
    {"khar", "Kharosthi"},
    {"khmr", "Khmer"},
    {"lao ", "Lao"},
    {"latn", "Latin"},
    {"lepc", "Lepcha"},
    {"limb", "Limbu"},
    {"linb", "Linear B"},
    {"lyci", "Lycian"},
    {"lydi", "Lydian"},
    {"mlym", "Malayalam"},
    {"mlm2", "Malayalam v.2"},
    {"math", "Mathematical Alphanumeric Symbols"},
    {"mong", "Mongolian"},
    {"musc", "Musical Symbols"},
    {"mymr", "Myanmar"},
    {"talu", "New Tai Lue"},
    {"nko ", "N'Ko"},
    {"ogam", "Ogham"},
    {"olck", "Ol Chiki"},
    {"ital", "Old Italic"},
    {"xpeo", "Old Persian Cuneiform"},
    {"orya", "Oriya"},
    {"ory2", "Oriya v.2"},
    {"osma", "Osmanya"},
    {"phag", "Phags-pa"},
    {"phnx", "Phoenician"},
    {"rjng", "Rejang"},
    {"runr", "Runic"},
    {"saur", "Saurashtra"},
    {"shaw", "Shavian"},
    {"sinh", "Sinhala"},
    {"xsux", "Sumero-Akkadian Cuneiform"},
    {"sund", "Sundanese"},
    {"sylo", "Syloti Nagri"},
    {"syrc", "Syriac"},
    {"tglg", "Tagalog"},
    {"tagb", "Tagbanwa"},
    {"tale", "Tai Le"},
    {"taml", "Tamil"},
    {"tml2", "Tamil v.2"},
    {"telu", "Telugu"},
    {"tel2", "Telugu v.2"},
    {"thaa", "Thaana"},
    {"thai", "Thai"},
    {"tibt", "Tibetan"},
    {"tfng", "Tifinagh"},
    {"ugar", "Ugaritic Cuneiform"},
    {"vai ", "Vai"},
    {"yi  ", "Yi"},
};

// The catalogues turn each tag into its description; without one the text is the tag.
const char *const kBaselineTags[] = {"hang", "icfb", "icft", "ideo", "idtp", "math", "romn"};

// Lookup types, and their subtable formats, of GPOS and GSUB.
const TextRow kLookupTypes[] = {
    {"GPOSLut1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "single adjustment")},
    {"GPOSLut2", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "pair adjustment")},
    {"GPOSLut3", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "cursive attachment")},
    {"GPOSLut4", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "mark to base attachment")},
    {"GPOSLut5", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "mark to ligature attachment")},
    {"GPOSLut6", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "mark to mark attachment")},
    {"GPOSLut7", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "contextual adjustment")},
    {"GPOSLut8", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "chaining contextual adjustment")},
    {"GPOSLut9", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "extension lookup for 32 bit offset subtables")},
    {"GPOSLut1Fmt1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "single adjustment, all glyphs the same")},
    {"GPOSLut1Fmt2", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "single adjustment, all glyphs individually")},
    {"GPOSLut2Fmt1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "pair adjustment, glyph index based")},
    {"GPOSLut2Fmt2", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "pair adjustment, glyph class based")},
    {"GPOSLut3Fmt1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "cursive attachment by exit/entry points")},
    {"GPOSLut4Fmt1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "mark to base attachment")},
    {"GPOSLut5Fmt1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "mark to ligature attachment")},
    {"GPOSLut6Fmt1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "mark to mark attachment")},
    {"GPOSLut7Fmt1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "contextual adjustment, glyph index based")},
    {"GPOSLut7Fmt2", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "contextual adjustment, glyph class based")},
    {"GPOSLut7Fmt3", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "contextual adjustment, glyph coverage based")},
    {"GPOSLut8Fmt1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "chaining contextual adjustment, glyph index based")},
    {"GPOSLut8Fmt2", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "chaining contextual adjustment, glyph class based")},
    {"GPOSLut8Fmt3", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "chaining contextual adjustment, glyph coverage based")},
    {"GPOSLut9Fmt1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "extension lookup for 32 bit offset subtables")},
    {"GSUBLut1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "single substitution")},
    {"GSUBLut2", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "multiple substitution")},
    {"GSUBLut3", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "alternate substitution")},
    {"GSUBLut4", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "ligature substitution")},
    {"GSUBLut5", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "contextual substitution")},
    {"GSUBLut6", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "chaining contextual substitution")},
    {"GSUBLut7", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "extension lookup for 32 bit offset subtables")},
    {"GSUBLut8", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "reverse chaining contextual single substitution")},
    {"GSUBLut1Fmt1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "single substitution by delta glyph index")},
    {"GSUBLut1Fmt2", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "single substitution by specified glyph index")},
    {"GSUBLut2Fmt1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "multiple substitution")},
    {"GSUBLut3Fmt1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "alternate substitution")},
    {"GSUBLut4Fmt1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "ligature substitution")},
    {"GSUBLut5Fmt1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "contextual substitution, glyph index based")},
    {"GSUBLut5Fmt2", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "contextual substitution, glyph class based")},
    {"GSUBLut5Fmt3", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "contextual substitution, glyph coverage based")},
    {"GSUBLut6Fmt1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "chaining contextual substitution, glyph index based")},
    {"GSUBLut6Fmt2", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "chaining contextual substitution, glyph class based")},
    {"GSUBLut6Fmt3", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "chaining contextual substitution, glyph coverage based")},
    {"GSUBLut7Fmt1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "extension lookup for 32 bit offset subtables")},
    {"GSUBLut8Fmt1", QT_TRANSLATE_NOOP("QZOVffOTFNodeDict", "reversed chaining contextual substitution")},
};

} // namespace

// Baselines have a hash of their own because tags repeat across the tables: hang and math are both
// baseline tags and script tags, and in a shared hash the two meanings would collide.
// appendBaseComment() looks up the default baseline of a script and the tags of the single
// baseline values here, and writes "unknown baseline" for a tag that is not among the seven.
void QZOVffOTFNodeDict::fillBaselineTagTexts()
{
    // The tag serves as key and as source text for tr(). The translation is fetched at this
    // moment, so a catalogue has to be installed before the fill to have an effect on these texts.
    for (const char *tag : kBaselineTags)
        putDictText(baselineTagTexts, QString::fromLatin1(tag), tr(tag));
}

// Both the script list of GPOS and GSUB and the axes of BASE are described from this hash. latn
// reads "Latin" in either place, while a tag without a row reads "unknown (not registered)" in the
// first and "unknown script" in the second.
void QZOVffOTFNodeDict::fillScriptTagTexts()
{
    // The keys are compared exactly, including case and trailing blanks: DFLT is found in capitals
    // only, and "yi  " needs both of its blanks to equal the four characters made from the number
    // in the font.
    putPlainRows(scriptTagTexts, kScriptTags);
}

// One hash holds two kinds of keys. GPOSLut2 names a lookup type and serves the lookup list, while
// GPOSLut2Fmt1 names one format of it and serves the subtable list. The table name is part of the
// key because the numbers mean different things: type 7 is a contextual adjustment in GPOS but an
// extension lookup in GSUB. A format without a row, such as GPOSLut3Fmt2, is shown as "unknown
// positioning format".
void QZOVffOTFNodeDict::fillLookupTypeTexts()
{
    // tr() gets a variable here, which the Qt tools cannot collect from the source. The
    // QT_TRANSLATE_NOOP around each text marks it for them instead, and its context has to be the
    // name of this class, or tr() would not find the translation.
    for (const TextRow &row : kLookupTypes)
        putDictText(lookupTypeTexts, QString::fromLatin1(row.key), tr(row.text));
}
