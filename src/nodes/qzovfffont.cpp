/*
 * Gives a font its default answers, such as no glyphs, empty gids, zero glyph metrics, and edits
 * that mostly post an error and fail. Real work is built on top from two sources: glyphCount with
 * gid for scans by index, and the character layout table for lookups by column. A layout lookup
 * goes from a key number through keyColumns to a column id, then fills a code-to-gid list that
 * gidOfCode searches. Key numbers are positions counted without the default key column, so they
 * must not be mixed up with column ids.
 */
#include "qzovfffont.h"

#include "chatable.h"
#include "qzovhelpers.h"
#include "qzovmessage.h"
#include "uclist.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace {

// The context string is what translations are looked up under; changing it would leave these
// messages untranslated.
QString tr(const char *text)
{
    return QCoreApplication::translate("QZOVffFont", text);
}

// A default that cannot do its work says so once per call.
void notImplemented(const QString &text)
{
    postMessage(text, true);
}

void setIf(double *out, double value)
{
    if (out)
        *out = value;
}

void failOk(bool *ok)
{
    if (ok)
        *ok = false;
}

// Keeps the indices of the value nearest to the searched one on one side:
// closer (by `closer`) restarts the list, an equal value joins it.
template <class Closer>
void holdNearest(std::vector<unsigned> &list, ZOVGid &held, const ZOVGid &g, unsigned i, Closer closer)
{
    // An empty list must be tested first, because held has no meaningful value before the first
    // hit.
    if (list.empty() || closer(g, held)) {
        list.clear();
        held = g;
    } else if (g != held) {
        return;
    }
    list.push_back(i);
}

} // namespace

int QZOVffFont::fontCount()
{
    return -1;
}

int QZOVffFont::glyphCount(int)
{
    return 0;
}

int QZOVffFont::fontFlags(int)
{
    return 0;
}

// Only glyph number 0 is tried. A font without it gets the empty gid, even if it has higher
// glyphs.
ZOVGid QZOVffFont::firstGid(int fontIndex)
{
    const ZOVGid first(0u);
    return charIndexExists(first, fontIndex) ? first : ZOVGid();
}

ZOVGid QZOVffFont::nextFreeGid(int)
{
    return ZOVGid();
}

// A fallback is returned as it is, even when empty; only a null pointer leads to the placeholder
// text.
QString QZOVffFont::nameString(int fontIndex, int nameId, const QString *fallback)
{
    if (fallback)
        return *fallback;
    return QStringLiteral("font-index%1-name-string-id%2-not-available").arg(fontIndex).arg(nameId);
}

double QZOVffFont::italicAngle(int, bool *ok)
{
    failOk(ok);
    return 0;
}

double QZOVffFont::underlinePosition(int, bool *ok)
{
    failOk(ok);
    return 0;
}

double QZOVffFont::underlineThickness(int, bool *ok)
{
    failOk(ok);
    return 0;
}

bool QZOVffFont::isFixedPitch(int, bool *ok)
{
    failOk(ok);
    return false;
}

bool QZOVffFont::autohintingGuidelines(int, int, int, const int[11], const int[11], float values[11])
{
    if (values)
        for (int i = 0; i < 11; ++i)
            values[i] = 0;
    return true;
}

// unitsPerEm is read as well as written: a nonzero value on entry sets the scale, while null or 0
// means 1000. With 2048 the box runs from yMin -512 to yMax 1536, and the ascender is 1024.
// descender comes out negative (-409.6) but winDescent positive (409.6). Any output pointer may be
// null.
void QZOVffFont::defaultFontMetrics(double *unitsPerEm, double *xMin, double *yMin, double *xMax, double *yMax,
                                    double *ascender, double *descender, double *typoAscender, double *typoDescender,
                                    double *winAscent, double *winDescent, int *flags)
{
    const double u = unitsPerEm && *unitsPerEm != 0 ? *unitsPerEm : 1000;
    setIf(unitsPerEm, u);
    setIf(xMin, 0);
    setIf(yMin, -0.25 * u);
    setIf(xMax, u);
    setIf(yMax, 0.75 * u);
    setIf(ascender, 0.5 * u);
    setIf(descender, -0.2 * u);
    setIf(typoAscender, 0.5 * u);
    setIf(typoDescender, -0.2 * u);
    setIf(winAscent, 0.5 * u);
    setIf(winDescent, 0.2 * u);
    if (flags)
        *flags = 0;
}

bool QZOVffFont::fontMetrics(int fontIndex, double *unitsPerEm, double *xMin, double *yMin, double *xMax,
                             double *yMax, double *ascender, double *descender, double *typoAscender,
                             double *typoDescender, double *winAscent, double *winDescent, int *flags)
{
    defaultFontMetrics(unitsPerEm, xMin, yMin, xMax, yMax, ascender, descender, typoAscender, typoDescender,
                       winAscent, winDescent, flags);
    // Replaces the 0 just written by defaultFontMetrics, so this has to stay after that call.
    if (flags)
        *flags = fontFlags(fontIndex);
    return true;
}

QString QZOVffFont::fontName(int fontIndex)
{
    return QStringLiteral("Font %1").arg(fontIndex);
}

QZOVffXNode QZOVffFont::glyphListNode(int)
{
    return QZOVffXNode();
}

const char *QZOVffFont::defaultKeyName()
{
    return "GlyInd";
}

const ChaTable *QZOVffFont::characterLayout()
{
    return nullptr;
}

bool QZOVffFont::setFontFlags(int, int)
{
    return false;
}

bool QZOVffFont::newGlyph(int fontIndex)
{
    notImplemented(tr("[ERROR] newGlyph(fontindex=%1) not yet implemented.").arg(fontIndex));
    return false;
}

// Refuses every layout, but still detaches first, so a failed attach is not meant to leave an
// earlier layout in use.
bool QZOVffFont::attachCharacterLayout(const QString &)
{
    detachCharacterLayout();
    return false;
}

void QZOVffFont::detachCharacterLayout() {}

// Scans the whole font once and sorts glyph indices into equal, nearest below and nearest above.
// For wanted 10 and gids 3, 7, 7, 12, index 0 enters lower, the first 7 restarts that list, the
// second joins it, and 12 goes to upper: lower is {1, 2}, upper is {3}, equal is empty. No glyphs
// or an invalid gid gives three empty lists.
IndexMatch QZOVffFont::charIndices(const ZOVGid &wanted, int fontIndex)
{
    IndexMatch match;
    const int n = glyphCount(fontIndex);
    if (n <= 0 || !wanted.isValid())
        return match;
    ZOVGid lower, upper;
    for (int i = 0; i < n; ++i) {
        const ZOVGid g = gid(i, fontIndex);
        if (g < wanted)
            holdNearest(match.lower, lower, g, unsigned(i), [](const ZOVGid &a, const ZOVGid &b) { return a > b; });
        else if (g > wanted)
            holdNearest(match.upper, upper, g, unsigned(i), [](const ZOVGid &a, const ZOVGid &b) { return a < b; });
        else
            match.equal.push_back(unsigned(i));
    }
    return match;
}

int QZOVffFont::charIndex(ZOVGid, int)
{
    return -1;
}

ZOVGid QZOVffFont::gid(int, int)
{
    return ZOVGid();
}

// A named gid is used directly, so "A" in font 0 gives "F0CA". Any other gid is turned into its
// glyph index, and one that charIndex does not find shows up as "F0C-1".
QString QZOVffFont::glyphName(ZOVGid gid, int fontIndex)
{
    if (gid.type() == ZOVGid::Name)
        return QStringLiteral("F%1C%2").arg(fontIndex).arg(QString::fromLatin1(gid.name()));
    return QStringLiteral("F%1C%2").arg(fontIndex).arg(charIndex(gid, fontIndex));
}

QZOVffPath QZOVffFont::glyphPath(int, int)
{
    return QZOVffPath();
}

void QZOVffFont::indicesFromPath(const char *, int *fontIndex, int *charIndex)
{
    if (fontIndex)
        *fontIndex = -1;
    if (charIndex)
        *charIndex = -1;
}

// Reports success with zeros, so a caller cannot tell this default from a glyph whose metrics
// really are zero.
bool QZOVffFont::glyphMetrics(int, int, double *lsb, double *rsb, double *tsb, double *bsb, double *xMin,
                              double *yMin, double *xMax, double *yMax)
{
    for (double *out : {lsb, rsb, tsb, bsb, xMin, yMin, xMax, yMax})
        setIf(out, 0);
    return true;
}

QZOVOutline *QZOVffFont::outline(int, int, int, int, double, double, unsigned)
{
    return nullptr;
}

QZOVGlyphImage *QZOVffFont::image(int, int, int, int, unsigned)
{
    return nullptr;
}

StemArrays *QZOVffFont::glyphHints(int, int)
{
    return nullptr;
}

QZOVffNode *QZOVffFont::pointListNode(int, int)
{
    return nullptr;
}

int QZOVffFont::glyphVersionOriginal(int fontIndex, int charIndex)
{
    notImplemented(tr("[ERROR] glyphVersionOriginal(fid=%1,cid=%2) not yet implemented.").arg(fontIndex).arg(charIndex));
    return 0;
}

int QZOVffFont::glyphVersionCurrent(int fontIndex, int charIndex)
{
    notImplemented(tr("[ERROR] glyphVersionCurrent(fid=%1,cid=%2) not yet implemented.").arg(fontIndex).arg(charIndex));
    return 0;
}

// Returns -1 on failure, whereas the two version queries above return 0.
int QZOVffFont::glyphChanged(int fontIndex, int charIndex, int increment)
{
    notImplemented(tr("[ERROR] glyphChanged(fid=%1,cid=%2,incr=%3) not yet implemented.")
                       .arg(fontIndex)
                       .arg(charIndex)
                       .arg(increment));
    return -1;
}

int QZOVffFont::glyphFlags(int fontIndex, int charIndex)
{
    notImplemented(tr("[ERROR] glyphFlags(fid=%1,cid=%2) not yet implemented.").arg(fontIndex).arg(charIndex));
    return 0;
}

bool QZOVffFont::setOutline(int fontIndex, int charIndex, QZOVOutline *)
{
    notImplemented(tr("[ERROR] setOutline(fid=%1,cid=%2,outline) not yet implemented.").arg(fontIndex).arg(charIndex));
    return false;
}

bool QZOVffFont::setImage(int fontIndex, int charIndex, QZOVGlyphImage *)
{
    notImplemented(tr("[ERROR] setImage(fid=%1,cid=%2,image) not yet implemented.").arg(fontIndex).arg(charIndex));
    return false;
}

bool QZOVffFont::setHorizontalMetrics(int fontIndex, int charIndex, double lsb, double advanceWidth)
{
    notImplemented(tr("[ERROR] setHorizontalMetrics(fid=%1,cid=%2,lsb=%3,adw=%4) not yet implemented.")
                       .arg(fontIndex)
                       .arg(charIndex)
                       .arg(lsb)
                       .arg(advanceWidth));
    return false;
}

bool QZOVffFont::setVerticalMetrics(int fontIndex, int charIndex, double tsb, double advanceHeight)
{
    notImplemented(tr("[ERROR] setVerticalMetrics(fid=%1,cid=%2,tsb=%3,adh=%4) not yet implemented.")
                       .arg(fontIndex)
                       .arg(charIndex)
                       .arg(tsb)
                       .arg(advanceHeight));
    return false;
}

// Changes nothing. It succeeds only when the glyph already carries the wanted gid, so a request
// that needs no change is not reported as a failure.
bool QZOVffFont::setGid(int fontIndex, int charIndex, const ZOVGid &wanted)
{
    return gid(charIndex, fontIndex) == wanted;
}

bool QZOVffFont::revertGlyph(int fontIndex, int charIndex)
{
    notImplemented(tr("[ERROR] revertGlyph(fid=%1,cid=%2) not yet implemented.").arg(fontIndex).arg(charIndex));
    return false;
}

bool QZOVffFont::saveGlyph(int fontIndex, int charIndex)
{
    notImplemented(tr("[ERROR] saveGlyph(fid=%1,cid=%2) not supported.").arg(fontIndex).arg(charIndex));
    return false;
}

int QZOVffFont::encodingCount(int)
{
    return 0;
}

int QZOVffFont::defaultEncoding(int)
{
    return -1;
}

QString QZOVffFont::encodingName(int, int)
{
    return QStringLiteral("Unknown Glyph Encoding");
}

// The outputs are filled even though the result is false, so a caller that ignores the result
// still reads defined values. Each pointer may be null.
bool QZOVffFont::encodingInfo(int, int, int *entryCount, CmapMapping **entries, int *codeType, int *variationType,
                              int *widthClass, bool *isCmap)
{
    if (entryCount)
        *entryCount = 0;
    if (entries)
        *entries = nullptr;
    if (codeType)
        *codeType = 4;
    if (variationType)
        *variationType = 0;
    if (widthClass)
        *widthClass = 2;
    if (isCmap)
        *isCmap = true;
    return false;
}

int QZOVffFont::keyCount(int)
{
    return int(keyColumns().size());
}

// The result is a key number for keyColumn or fillCodeGidList, not a column id; -1 means there is
// no layout or no such column.
int QZOVffFont::unicodeKey(int)
{
    return keyIndex("UNINum");
}

int QZOVffFont::cidKey(int)
{
    return keyIndex("CID");
}

int QZOVffFont::uvsKey(int)
{
    return -1;
}

// Key -1 stands for the glyph index itself and needs no layout. Other keys are shown as the
// layout's file name without its directory, then the column name. A key outside the range reaches
// columnName as -1.
QString QZOVffFont::keyName(int, int key)
{
    if (key == -1)
        return QStringLiteral("Glyph Index (GID)");
    const char *file = characterLayoutName();
    if (!file)
        return QStringLiteral("invalid encoding at index %1").arg(key);
    const QString shortName = QFileInfo(QString::fromLocal8Bit(file)).fileName();
    if (const char *column = columnName(keyColumn(key)))
        return QStringLiteral("%1; %2").arg(shortName, QString::fromLatin1(column));
    return QStringLiteral("%1; invalid key at index %2").arg(shortName).arg(key);
}

// Rebuilds the list from the layout, taking codes from the key's column and gids from the default
// key column. Both column ids must be at least 1 here, although keyColumns also accepts 0. Old
// entries are cleared before anything can fail, so a failed call does not preserve them.
bool QZOVffFont::fillCodeGidList(int fontIndex, int key, ZOVCodeGidList *list)
{
    if (!list)
        return false;
    uclList *l = list->lock();
    uclClear(l);
    const int c = keyColumn(key);
    const int k = defaultKeyColumn();
    bool done = false;
    int status = 0;
    uclList *source = c >= 1 && k >= 1 ? chatab_to_codelist(characterLayout(), c, k, &status) : nullptr;
    if (source && uclSetCountRewind(l, uclCount(source)) == 0) {
        // Only numeric gids that exist in this font are copied. The list was sized for the full
        // source, so if one of three entries is skipped, two are written and uclTrim cuts off the
        // unused place.
        for (uint32_t i = 0; i < uclCount(source); ++i) {
            const uclItem *e = uclEntry(source, i);
            const ZOVGid g = ZOVGid::fromValue(e->gid);
            if (g.type() != ZOVGid::Number || !charIndexExists(g, fontIndex))
                continue;
            *uclNextEntry(l) = *e;
        }
        uclTrim(l);
        // The value types are taken over from the source before the sort, so that the entries are
        // ordered with their types already known.
        uclSetCodeType(l, uclCodeType(source), uclCodeSize(source));
        uclSetGidType(l, uclGidType(source), uclGidSize(source));
        uclSetFlags(l, source->flags, 2);
        uclSort(l, 1);
        done = true;
    }
    // Reached on success and failure alike, also with a null source. The unlock follows before any
    // message is posted, so every path out of here leaves the list unlocked.
    uclFree(&source);
    list->unlock();
    if (!done)
        postMessage(tr("[ERROR] Failed to fill code to gid list by CHA file code index %1.").arg(key), true);
    return done;
}

// Starting u at 0 makes the default metrics answer 1000. Every output gets a real variable, though
// only u is used, so an implementation that does not test for null still works.
double QZOVffFont::unitsPerEm(int fontIndex)
{
    double u = 0;
    double v[10];
    int flags = 0;
    fontMetrics(fontIndex, &u, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &flags);
    return u;
}

// The mode is held in the flag bits from bit 7 upwards. A masked value of 0x80 shifts to 1 and
// gives 2; 0x100 shifts to 2 and gives 4; anything else gives 1.
int QZOVffFont::codeDisplayMode(int fontIndex)
{
    switch ((fontFlags(fontIndex) & FlagCodeDisplayMask) >> 7) {
    case 1:
        return 2;
    case 2:
        return 4;
    default:
        return 1;
    }
}

// Has three results: 1 for a filled list, 0 for a failed fill, and -256 when the font has no such
// key. In the last case the list is untouched and no error is posted. Callers must compare with 1,
// since -256 also counts as true.
int QZOVffFont::fillByKey(int fontIndex, int key, ZOVCodeGidList *list)
{
    if (key < 0)
        return -256;
    return fillCodeGidList(fontIndex, key, list) ? 1 : 0;
}

int QZOVffFont::fillUnicodeCodeGidList(int fontIndex, ZOVCodeGidList *list)
{
    return fillByKey(fontIndex, unicodeKey(fontIndex), list);
}

int QZOVffFont::fillCodeGidListFor(int fontIndex, ZOVCodeGidList *list)
{
    return fillByKey(fontIndex, cidKey(fontIndex), list);
}

// The default uvsKey is -1, which makes this return -256.
int QZOVffFont::fillUvsCodeGidList(int fontIndex, ZOVCodeGidList *list)
{
    return fillByKey(fontIndex, uvsKey(fontIndex), list);
}

// List entries hold the packed form of a code, so the plain number goes through ZOVCode before the
// search. A negative index means not found and gives the empty gid.
ZOVGid QZOVffFont::gidOfCode(ZOVCodeGidList &list, uint32_t code)
{
    const int32_t i = list.findCodeLinear(ZOVCode(code).toValue());
    return i < 0 ? ZOVGid() : ZOVGid::fromValue(list.gidAt(uint32_t(i)));
}

// Builds a complete list for a single lookup. To resolve many codes, fill one list and call
// gidOfCode on it repeatedly.
ZOVGid QZOVffFont::gidOfUnicode(uint32_t code, int fontIndex)
{
    ZOVCodeGidList list;
    return fillUnicodeCodeGidList(fontIndex, &list) == 1 ? gidOfCode(list, code) : ZOVGid();
}

ZOVGid QZOVffFont::gidOfCid(uint32_t code, int fontIndex)
{
    ZOVCodeGidList list;
    return fillCodeGidListFor(fontIndex, &list) == 1 ? gidOfCode(list, code) : ZOVGid();
}

// Tries the name as Unicode, then as a CID, then as a glyph number. The "uni" prefix settles the
// matter: if such a name cannot be parsed, the other forms are not tried. A CID that parses but
// has no glyph also ends the search. A gid taken from a plain glyph number is not checked against
// the font.
ZOVGid QZOVffFont::gidFromGlyphName(const QString &name, int fontIndex)
{
    bool ok = false;
    if (name.startsWith(QLatin1String("uni"))) {
        const uint code = glyphNameToUnicode(name, &ok);
        return ok ? gidOfUnicode(code, fontIndex) : ZOVGid();
    }
    const uint cid = glyphNameToCid(name, &ok);
    if (ok)
        return gidOfCid(cid, fontIndex);
    // A glyph number is never negative.
    const int number = glyphNameToGid(name, &ok);
    return ok && number >= 0 ? ZOVGid(uint32_t(number)) : ZOVGid();
}

// The inverse of keyColumn: finds the column id for the name, then its position among the keys.
// The default key column is not among them, so asking for its name gives -1.
int QZOVffFont::keyIndex(const char *name)
{
    const int id = columnId(name);
    if (id < 0)
        return -1;
    const std::vector<int> keys = keyColumns();
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == id)
            return int(i);
    return -1;
}

int QZOVffFont::defaultKeyColumn()
{
    return characterLayout() ? columnId(defaultKeyName()) : -1;
}

int QZOVffFont::columnId(const char *name)
{
    const ChaTable *table = characterLayout();
    return table ? chatab_column_id(table, name) : -1;
}

// Needs a layout. keyColumns meets this because its loop runs up to columnCount(), which is 0
// without one.
int QZOVffFont::columnIdAt(int position)
{
    return chatab_column_type_at(characterLayout(), position);
}

const char *QZOVffFont::columnName(int id)
{
    const ChaTable *table = characterLayout();
    return table ? chatab_column_name(table, id) : nullptr;
}

int QZOVffFont::columnCount()
{
    const ChaTable *table = characterLayout();
    return table ? chatab_columns(table) : 0;
}

// The pointer is the table's own string, so it must not be used after the table is gone.
const char *QZOVffFont::characterLayoutName()
{
    const ChaTable *table = characterLayout();
    return table ? table->pchName : nullptr;
}

// Lists the column ids in table order, leaving out negative ids and the default key. For ids 1, 4,
// 7 with default key 1 the result is {4, 7}, so key 0 means column 4 and key 1 means column 7. It
// is worked out anew on each call, so key numbers kept from an earlier layout may point to other
// columns.
std::vector<int> QZOVffFont::keyColumns()
{
    std::vector<int> keys;
    const int key = defaultKeyColumn();
    const int n = columnCount();
    for (int i = 0; i < n; ++i) {
        const int id = columnIdAt(i);
        if (id >= 0 && id != key)
            keys.push_back(id);
    }
    return keys;
}

int QZOVffFont::keyColumn(int key)
{
    const std::vector<int> keys = keyColumns();
    return key >= 0 && size_t(key) < keys.size() ? keys[size_t(key)] : -1;
}

namespace {

// The layout's "GlyInd" and "PSName" columns, or false without them.
bool nameColumns(const ChaTable *table, const char *keyName, int *key, int *name)
{
    if (!table)
        return false;
    *key = chatab_column_id(table, keyName);
    *name = chatab_column_id(table, "PSName");
    // Both columns are needed, and id 0 counts as found. On false the two outputs may hold -1 and
    // must not be used.
    return *key >= 0 && *name >= 0;
}

// The first value of column result in the rows whose column key holds k;
// false when no row does.
bool firstValue(const ChaTable *table, int key, int result, ChaValue k, ChaValue *value)
{
    int32_t found = 0;
    // Asks for one value at most, so when several rows match, the others are ignored.
    chatab_get_value(table, key, result, k, &found, value, 1);
    return found > 0;
}

} // namespace

// Looks the gid up in the default key column and returns the "PSName" value of the matching row.
// An empty string covers no layout, a missing column, a gid that does not fit the key column, and
// no matching row.
QString QZOVffFont::glyphLabel(const ZOVGid &g, int)
{
    const ChaTable *table = characterLayout();
    int key = -1, name = -1;
    if (!nameColumns(table, defaultKeyName(), &key, &name))
        return QString();
    // The column kind decides which field of the search value is filled: 0 is text, 1 a 16-bit and
    // 2 a 32-bit number. The range checks prevent a wrong match: 40000 forced into 16 bits would
    // become -25536 and look for another row.
    const int kind = chatab_column_kind(key);
    ChaValue k{};
    if (kind == 1 && g.type() == ZOVGid::Number && g.number() <= 0x7FFF)
        k.s16 = int16_t(g.number());
    else if (kind == 2 && g.type() == ZOVGid::Number && g.number() <= INT32_MAX)
        k.i32 = int32_t(g.number());
    else if (kind == 0 && g.type() == ZOVGid::Name && g.name())
        k.text = g.name();
    else
        return QString();
    ChaValue v{};
    if (!firstValue(table, key, name, k, &v))
        return QString();
    // A numeric name column is shown in decimal, and a null text becomes an empty string.
    const int resultKind = chatab_column_kind(name);
    if (resultKind == 0)
        return QString::fromLatin1(v.text ? v.text : "");
    return QString::number(resultKind == 1 ? v.s16 : v.i32);
}

// The reverse of glyphLabel: it searches the name column and reads the key column, and therefore
// needs the name column to be text.
ZOVGid QZOVffFont::gidByName(const QString &glyph, int fontIndex)
{
    const ChaTable *table = characterLayout();
    int key = -1, name = -1;
    if (!nameColumns(table, defaultKeyName(), &key, &name) || chatab_column_kind(name) != 0)
        return ZOVGid();
    // Must stay alive until the lookup is done, because k.text only points into it. Characters
    // outside Latin-1 are lost in the conversion.
    const QByteArray latin = glyph.toLatin1();
    ChaValue k{};
    k.text = latin.constData();
    ChaValue v{};
    ZOVGid g;
    if (firstValue(table, name, key, k, &v)) {
        // The key column's kind picks the field to read. Negative numbers are refused, since as
        // unsigned gids they would become huge.
        const int kind = chatab_column_kind(key);
        if (kind == 0 && v.text)
            g = ZOVGid(v.text);
        else if (kind == 1 && v.s16 >= 0)
            g = ZOVGid(uint32_t(v.s16));
        else if (kind == 2 && v.i32 >= 0)
            g = ZOVGid(uint32_t(v.i32));
    }
    // The layout may name glyphs this font lacks, so a gid that was found is returned only if the
    // font has it.
    return g.isValid() && !charIndexExists(g, fontIndex) ? ZOVGid() : g;
}

// Moves the kept entries forward within the list, so their order survives and no second list is
// needed. For gids 4, 90, 6 with 90 missing, 4 stays, 6 is copied from place 2 to place 1, and the
// count drops to 2.
void QZOVffFont::removeMissingGids(int fontIndex, ZOVCodeGidList *list)
{
    if (!list || list->count() == 0)
        return;
    uclList *l = list->lock();
    uint32_t kept = 0;
    const uint32_t n = uclCount(l);
    for (uint32_t i = 0; i < n; ++i) {
        uclItem *e = uclEntry(l, i);
        if (!charIndexExists(ZOVGid::fromValue(e->gid), fontIndex))
            continue;
        if (kept != i)
            *uclEntry(l, kept) = *e;
        ++kept;
    }
    if (kept < n)
        uclSetCount(l, kept);
    list->unlock();
}

// Fills the list with the font's own gids, each entry using its gid as the code too. A font
// without glyphs, or a failed resize, gives false and an empty list.
bool QZOVffFont::fillGidCodeList(int fontIndex, ZOVCodeGidList *list)
{
    if (!list)
        return false;
    uclList *l = list->lock();
    const int n = glyphCount(fontIndex);
    if (n <= 0 || uclSetCountRewind(l, uint32_t(n)) != 0) {
        uclClear(l);
        list->unlock();
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const ZOVGid g = gid(i, fontIndex);
        if (!g.isValid())
            continue;
        // An entry is taken only for a valid gid. Skipped glyphs leave spare places at the end,
        // which uclTrim removes below.
        uclItem *e = uclNextEntry(l);
        e->code = g.toCode().toValue();
        e->gid = g.toValue();
    }
    uclTrim(l);
    uclSetCodeType(l, UCLNumType, 4);
    uclSetGidType(l, UCLNumType, 4);
    uclSetFlags(l, 1, 2);
    uclSort(l, 1);
    // The result is the list's flag 1 as it stands after the sort, not just the fact that entries
    // were written. It is read before the unlock, while l may still be used.
    const bool valid = uclTestFlags(l, 1) != 0;
    list->unlock();
    return valid;
}

// Writes the font index and the gids into the URL fragment: font 2 with gids 3 and 17 ends in
// "#2,3,17". Gids that are neither number nor name are left out.
QUrl QZOVffFont::commaListUrl(const QString &path, int fontIndex, const QList<ZOVGid> &gids)
{
    QString text = QUrl::fromLocalFile(path).toString() + QStringLiteral("#%1").arg(fontIndex);
    for (const ZOVGid &g : gids) {
        if (g.type() == ZOVGid::Number)
            text += QStringLiteral(",%1").arg(g.number());
        else if (g.type() == ZOVGid::Name)
            text += QStringLiteral(",%1").arg(QString::fromLatin1(g.name()));
    }
    return QUrl(text);
}

// Reads such a fragment back, but keeps only decimal integers: "2,3,A,17" gives font 2 and gids 3
// and 17, so glyph names do not come back. A missing or unreadable font index becomes 0. Each
// output may be null, and gids is cleared before it is filled.
void QZOVffFont::parseCommaList(const QUrl &url, QString *path, int *fontIndex, QList<int> *gids)
{
    if (path)
        *path = url.toLocalFile();
    const QStringList parts = url.fragment().split(QLatin1Char(','), Qt::KeepEmptyParts);
    bool ok = false;
    const int font = parts.value(0).toInt(&ok, 10);
    if (fontIndex)
        *fontIndex = ok ? font : 0;
    if (!gids)
        return;
    gids->clear();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const int g = parts[i].toInt(&ok, 10);
        if (ok)
            gids->append(g);
    }
}
