/*
 * Builds the lookup from four-letter OpenType feature tags to their translated names. A static
 * table supplies the rows; a row with a text becomes one entry, while the two rows without a text
 * are expanded into a numbered series. Everything is translated while the table is being filled,
 * so a catalogue installed afterwards does not change these names. An ordinary new feature needs
 * only a new row, but a new numbered series also needs the expansion code changed.
 */
#include "qzovffotfnodedict.h"
#include "qzovffotfnodedicttables.h"

namespace {

// Feature tags of the OpenType Layout Tag Registry in its OpenType 1.6
// edition, in the registry's order. A null name stands for the registry's
// numbered range at that place: "cv01" to "cv99", "ss01" to "ss20".
const TextRow kFeatureTags[] = {
    {"aalt", "Access All Alternates"},
    {"abvf", "Above-base Forms"},
    {"abvm", "Above-base Mark Positioning"},
    {"abvs", "Above-base Substitutions"},
    {"afrc", "Alternative Fractions"},
    {"akhn", "Akhands"},
    {"blwf", "Below-base Forms"},
    {"blwm", "Below-base Mark Positioning"},
    {"blws", "Below-base Substitutions"},
    {"calt", "Contextual Alternates"},
    {"case", "Case-Sensitive Forms"},
    {"ccmp", "Glyph Composition / Decomposition"},
    {"cfar", "Conjunct Form After Ro"},
    {"cjct", "Conjunct Forms"},
    {"clig", "Contextual Ligatures"},
    {"cpct", "Centered CJK Punctuation"},
    {"cpsp", "Capital Spacing"},
    {"cswh", "Contextual Swash"},
    {"curs", "Cursive Positioning"},
    {"cv", nullptr},
    {"c2pc", "Petite Capitals From Capitals"},
    {"c2sc", "Small Capitals From Capitals"},
    {"dist", "Distances"},
    {"dlig", "Discretionary Ligatures"},
    {"dnom", "Denominators"},
    {"expt", "Expert Forms"},
    {"falt", "Final Glyph on Line Alternates"},
    {"fin2", "Terminal Forms #2"},
    {"fin3", "Terminal Forms #3"},
    {"fina", "Terminal Forms"},
    {"frac", "Fractions"},
    {"fwid", "Full Widths"},
    {"half", "Half Forms"},
    {"haln", "Halant Forms"},
    {"halt", "Alternate Half Widths"},
    {"hist", "Historical Forms"},
    {"hkna", "Horizontal Kana Alternates"},
    {"hlig", "Historical Ligatures"},
    {"hngl", "Hangul"},
    {"hojo", "Hojo Kanji Forms (JIS X 0212-1990 Kanji Forms)"},
    {"hwid", "Half Widths"},
    {"init", "Initial Forms"},
    {"isol", "Isolated Forms"},
    {"ital", "Italics"},
    {"jalt", "Justification Alternates"},
    {"jp78", "JIS78 Forms"},
    {"jp83", "JIS83 Forms"},
    {"jp90", "JIS90 Forms"},
    {"jp04", "JIS2004 Forms"},
    {"kern", "Kerning"},
    {"lfbd", "Left Bounds"},
    {"liga", "Standard Ligatures"},
    {"ljmo", "Leading Jamo Forms"},
    {"lnum", "Lining Figures"},
    {"locl", "Localized Forms"},
    {"ltra", "Left-to-right alternates"},
    {"ltrm", "Left-to-right mirrored forms"},
    {"mark", "Mark Positioning"},
    {"med2", "Medial Forms #2"},
    {"medi", "Medial Forms"},
    {"mgrk", "Mathematical Greek"},
    {"mkmk", "Mark to Mark Positioning"},
    {"mset", "Mark Positioning via Substitution"},
    {"nalt", "Alternate Annotation Forms"},
    {"nlck", "NLC Kanji Forms"},
    {"nukt", "Nukta Forms"},
    {"numr", "Numerators"},
    {"onum", "Oldstyle Figures"},
    {"opbd", "Optical Bounds"},
    {"ordn", "Ordinals"},
    {"ornm", "Ornaments"},
    {"palt", "Proportional Alternate Widths"},
    {"pcap", "Petite Capitals"},
    {"pkna", "Proportional Kana"},
    {"pnum", "Proportional Figures"},
    {"pref", "Pre-Base Forms"},
    {"pres", "Pre-base Substitutions"},
    {"pstf", "Post-base Forms"},
    {"psts", "Post-base Substitutions"},
    {"pwid", "Proportional Widths"},
    {"qwid", "Quarter Widths"},
    {"rand", "Randomize"},
    {"rkrf", "Rakar Forms"},
    {"rlig", "Required Ligatures"},
    {"rphf", "Reph Forms"},
    {"rtbd", "Right Bounds"},
    {"rtla", "Right-to-left alternates"},
    {"rtlm", "Right-to-left mirrored forms"},
    {"ruby", "Ruby Notation Forms"},
    {"salt", "Stylistic Alternates"},
    {"sinf", "Scientific Inferiors"},
    {"size", "Optical size"},
    {"smcp", "Small Capitals"},
    {"smpl", "Simplified Forms"},
    {"ss", nullptr},
    {"subs", "Subscript"},
    {"sups", "Superscript"},
    {"swsh", "Swash"},
    {"titl", "Titling"},
    {"tjmo", "Trailing Jamo Forms"},
    {"tnam", "Traditional Name Forms"},
    {"tnum", "Tabular Figures"},
    {"trad", "Traditional Forms"},
    {"twid", "Third Widths"},
    {"unic", "Unicase"},
    {"valt", "Alternate Vertical Metrics"},
    {"vatu", "Vattu Variants"},
    {"vert", "Vertical Writing"},
    {"vhal", "Alternate Vertical Half Metrics"},
    {"vjmo", "Vowel Jamo Forms"},
    {"vkna", "Vertical Kana Alternates"},
    {"vkrn", "Vertical Kerning"},
    {"vpal", "Proportional Alternate Vertical Metrics"},
    {"vrt2", "Vertical Alternates and Rotation"},
    {"zero", "Slashed Zero"},
};

} // namespace

// Walks the rows once and stores each entry through putDictText. The 99 character variants and 20
// stylistic sets exist as separate entries afterwards, so a lookup needs no special handling for
// numbered tags.
void QZOVffOTFNodeDict::fillFeatureTagTexts()
{
    for (const TextRow &row : kFeatureTags) {
        // A null text is the sole mark of a numbered series, and such a row must not reach tr as
        // it stands. Its key is then a two-letter prefix, not a full tag.
        if (row.text) {
            putDictText(featureTagTexts, QString::fromLatin1(row.key), tr(row.text));
            continue;
        }
        // Each numbered name is a whole text of its own in the catalogue.
        const bool variants = row.key[0] == 'c';
        // The first letter of the prefix decides both the upper limit and the wording. Any prefix
        // that does not start with c is treated as a stylistic set, with 20 entries.
        const int last = variants ? 99 : 20;
        const char *words = variants ? "Character Variants %1" : "Stylistic Set %1";
        // Numbering starts at 1 and includes the last number, so cv00, ss00 and ss21 get no entry.
        for (int n = 1; n <= last; ++n) {
            // The number goes into the English words before translation, because the catalogue is
            // keyed by the finished text, such as "Stylistic Set 7". Passing the pattern with its
            // placeholder to tr would look up a different key.
            const QByteArray name = QByteArray(words).replace("%1", QByteArray::number(n));
            // The key pads the number to two digits while the name does not: n = 7 gives the key
            // ss07 and the name "Stylistic Set 7", and n = 12 gives ss12. Without the padding the
            // first nine tags of each series would have three characters and never equal a real
            // four-letter tag.
            const QString key = QString::fromLatin1(row.key) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
            // The pointer handed to tr belongs to the byte array of this round, which outlives the
            // call; tr returns a string of its own.
            putDictText(featureTagTexts, key, tr(name.constData()));
        }
    }
}
