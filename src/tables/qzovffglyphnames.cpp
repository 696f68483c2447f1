// Glyph names and character lookup of a font node, and the font information
// texts of the font file.
#include "qzovffotfmainnode.h"

#include "cffnames.h"
#include "qzovffcffglyphlists.h"
#include "qzovffcmapnodes.h"
#include "qzovfflist.h"
#include "qzovffotf.h"
#include "qzovffpostnode.h"
#include "qzovffuglnode.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"
#include "sfntcmap.h"
#include "sfntfile.h"
#include "qzovffnamenodes.h"
#include "sfntname.h"
#include "sfntnum.h"
#include "sfntpost.h"
#include "ttdumplayout.h"
#include "uglrepository.h"
#include "uclist.h"
#include "zovalloc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Copies one byte more than the size, which takes the terminating zero that QByteArray keeps
// behind its data. Allocated with malloc because freeGlyphNames releases with free; null when
// memory runs out, which later reads as a glyph without a name.
char *copyText(const QByteArray &text)
{
    auto *copy = static_cast<char *>(malloc(size_t(text.size()) + 1));
    if (copy)
        memcpy(copy, text.constData(), size_t(text.size()) + 1);
    return copy;
}

} // namespace

// A name column alone is not enough: a row has to be found by glyph index or by Unicode value.
// Column numbers of zero or less count as absent.
bool QZOVffOTFMainNode::hasLayoutGlyphNames() const
{
    const QZOVffOTF *file = fontFile();
    return file && file->layoutNameColumn() > 0
        && (file->layoutGlyphColumn() > 0 || file->layoutUnicodeColumn() > 0);
}

// Leaves m_glyphNamesValid alone. While that flag is set, an emptied cache answers null and is not
// built again.
void QZOVffOTFMainNode::freeGlyphNameCache()
{
    freeGlyphNames(m_glyphNames, int(m_glyphNameCount));
    m_glyphNames = nullptr;
    m_glyphNameCount = 0;
}

// An index of -1 stands for a subtable that was not found. As with the names, the valid flag is
// not touched.
void QZOVffOTFMainNode::freeUnicodeCache()
{
    free(m_unicode);
    m_unicode = nullptr;
    m_unicodeCount = 0;
    m_bmpUnicodeIndex = -1;
    m_fullUnicodeIndex = -1;
}

// Fills one name per glyph from the 'CFF ' glyph list or, without one, from the 'post' list. The
// flag is set before the work, so a font without names is not searched again on each request, and
// a lookup during the build does not start another build.
void QZOVffOTFMainNode::buildGlyphNameCache()
{
    freeGlyphNameCache();
    m_glyphNamesValid = true;
    const int n = numGlyphs();
    auto *list = qobject_cast<QZOVffList *>(findNode("CFF /GlyphInfo"));
    if (!list)
        list = qobject_cast<QZOVffList *>(findNode("post/List"));
    if (!list || n <= 0)
        return;
    // Needed just by the item-by-item loop at the end; the two known lists are read from their
    // records.
    const char *valueName = list->name() == "GlyphInfo" ? "id" : "names";
    // Zeroed, so that glyphs the loops below do not reach read as having no name. The count is set
    // after the allocation has succeeded, which keeps a non-zero count tied to an existing array.
    m_glyphNames = static_cast<char **>(calloc(size_t(n), sizeof(char *)));
    if (!m_glyphNames)
        return;
    m_glyphNameCount = uint32_t(n);
    // The two known lists make their items from their records: the names
    // come from there as the items would show them, without building 65535
    // items of a CJK font one by one. The current item is stored first, so
    // that an edit not yet stored counts.
    list->storeIfLoaded();
    if (auto *cff = qobject_cast<QZOVffCffGlyphInfoList *>(list)) {
        UGLRepository *repository = cff->record();
        // The repository may hold fewer glyphs than the font states. With 500 stated and 300 held,
        // entries 300 to 499 stay null and glyphName makes up names for them.
        const uint32_t count = std::min(uint32_t(n), uglGetGlyphCount(repository));
        for (uint32_t j = 0; j < count; ++j) {
            const char *name = nullptr;
            uglGetGlyphInfo(repository, int(j), nullptr, nullptr, &name, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr);
            m_glyphNames[j] = copyText(QString::fromLatin1(name ? name : "").toLocal8Bit());
        }
        return;
    }
    if (auto *post = qobject_cast<QZOVffPostNameList *>(list)) {
        const PostGlyphNames *names = post->record();
        for (int j = 0; j < n; ++j) {
            const int index = PostGlyphNameIndex(names, j);
            // The first glyph without an index ends the loop, and the remaining entries stay null.
            if (index < 0)
                break;
            m_glyphNames[j] = copyText(QString::fromLatin1(PostGlyphName(names, index, ".notdef")).toLocal8Bit());
        }
        return;
    }
    // Any other list has to be walked by selecting its items, which moves its selection, so the
    // current index is remembered. The loop ends at the first item that cannot be selected.
    const int current = list->currentIndex();
    for (int j = 0; j < n && list->selectItem(j); ++j)
        if (QZOVffValue *v = list->findValueChild(valueName))
            m_glyphNames[j] = copyText(v->text().toLocal8Bit());
    // The list shows the item it showed before.
    list->selectItem(current);
}

// Turns the code-to-glyph mappings round into an array indexed by glyph, where 0 means that no
// code was found. The array comes from calloc, so the zeros are there from the start.
void QZOVffOTFMainNode::buildUnicodeCache()
{
    freeUnicodeCache();
    m_unicodeValid = true;
    const CmapTable *cmap = QZOVffOTF::cmapTableOf(this);
    if (!cmap)
        return;
    // Both indexes are set before the glyph count is looked at, so glyphOfUnicode can use them
    // even when no array gets built.
    m_bmpUnicodeIndex = SfntCmapFindUnicodeSubtable(cmap);
    m_fullUnicodeIndex = SfntCmapFindUcs4Subtable(cmap);
    if (m_bmpUnicodeIndex == -1 && m_fullUnicodeIndex == -1)
        return;
    const int n = numGlyphs();
    if (n <= 0)
        return;
    m_unicode = static_cast<int32_t *>(calloc(size_t(n), sizeof(int32_t)));
    if (!m_unicode)
        return;
    // Each glyph gets the first BMP code that maps to it, else the first
    // supplementary one. A code mapped to glyph 0 is a code without glyph.
    if (m_bmpUnicodeIndex >= 0) {
        const CmapMappingList &list = cmap->subtables[m_bmpUnicodeIndex].mappings;
        for (uint32_t i = 0; i < list.count; ++i) {
            const CmapMapping &m = list.entries[i];
            // The test for 0 lets the first code win. If 0x20 and then 0xA0 map to glyph 3, glyph
            // 3 keeps 0x20. The range test keeps a mapping beyond the font's glyphs from writing
            // outside the array.
            if (m.glyph > 0 && m.glyph < n && m_unicode[m.glyph] == 0)
                m_unicode[m.glyph] = int32_t(m.code & 0xFFFF);
        }
    }
    if (m_fullUnicodeIndex >= 0) {
        const CmapMappingList &list = cmap->subtables[m_fullUnicodeIndex].mappings;
        for (uint32_t i = 0; i < list.count; ++i) {
            const CmapMapping &m = list.entries[i];
            // Takes codes above 0xFFFF for glyphs that the first pass left at 0, so a BMP code is
            // not replaced.
            if (m.glyph > 0 && m.glyph < n && m_unicode[m.glyph] == 0 && m.code > 0xFFFF)
                m_unicode[m.glyph] = int32_t(m.code);
        }
    }
    m_unicodeCount = uint32_t(n);
}

// The text belongs to the cache and is gone after the next rebuild. Null means that the font
// itself names no such glyph; nothing is made up here, unlike in glyphName.
const char *QZOVffOTFMainNode::cachedGlyphName(int gid)
{
    if (!m_glyphNamesValid)
        buildGlyphNameCache();
    if (gid < 0 || uint32_t(gid) >= m_glyphNameCount)
        return nullptr;
    return m_glyphNames[gid];
}

// Looks up the glyph's row in the character layout by glyph index if there is such a column, else
// by the glyph's Unicode value. An empty text counts as no name, so that glyphName goes on to the
// font's own names.
const char *QZOVffOTFMainNode::layoutGlyphName(int gid)
{
    const QZOVffOTF *file = fontFile();
    const int nameColumn = file ? file->layoutNameColumn() : -1;
    if (nameColumn <= 0)
        return nullptr;
    int keyColumn = file->layoutGlyphColumn();
    ChaValue key{};
    key.i32 = gid;
    if (keyColumn <= 0) {
        keyColumn = file->layoutUnicodeColumn();
        key.i32 = unicodeOfGlyph(gid);
    }
    if (keyColumn <= 0)
        return nullptr;
    ChaValue found{};
    int32_t count = 0;
    chatab_get_value(file->characterLayout(), keyColumn, nameColumn, key, &count, &found, 1);
    return count > 0 && found.text && *found.text ? found.text : nullptr;
}

// Tries the layout file, then the font's names, then makes a name from the Unicode value or the
// glyph index. Without a name, U+0041 gives "uni0041", U+1F600 gives "uni0001F600", and glyph 7
// without a code gives "GID7". Made-up names share one buffer, so the next call may overwrite
// them: copy a result that has to last.
const char *QZOVffOTFMainNode::glyphName(int gid)
{
    if (gid == -1)
        return ".noindex.";
    const char *name = nullptr;
    if (hasLayoutGlyphNames())
        name = layoutGlyphName(gid);
    if (!name)
        name = cachedGlyphName(gid);
    if (name)
        return name;
    const int32_t u = unicodeOfGlyph(gid);
    // Values of 0 and -1 both mean no code and end in the GID form.
    if (u > 0xFFFF)
        snprintf(m_nameBuffer, sizeof m_nameBuffer, "uni%08X", unsigned(u));
    else if (u >= 1)
        snprintf(m_nameBuffer, sizeof m_nameBuffer, "uni%04X", unsigned(u));
    else
        snprintf(m_nameBuffer, sizeof m_nameBuffer, "GID%d", gid);
    return m_nameBuffer;
}

void QZOVffOTFMainNode::glyphNameInfo(QString &text, int gid, bool withNote)
{
    const char *name = glyphName(gid);
    text += QString::fromLocal8Bit(name);
    if (!withNote)
        return;
    // With a layout file the note just says whether the layout names the glyph. glyphName prefers
    // that name, so the texts are equal whenever there is one.
    if (hasLayoutGlyphNames()) {
        const char *layout = layoutGlyphName(gid);
        text += layout && strcmp(layout, name) == 0 ? QStringLiteral(", PSName") : QStringLiteral(", PSName missing");
        return;
    }
    const char *cached = cachedGlyphName(gid);
    // Compares pointers, not texts: glyphName returns the cache's own pointer when the name came
    // from the font. A made-up name lies in another buffer and gets no charset note.
    if (!cached || cached != name)
        return;
    // Results 1 to 7 add up from 1 for ISOAdobe, 2 for Expert and 4 for Expert Subset, so 5 means
    // the first and the last. With 8 the text lists the names that the charsets have at this glyph
    // index instead.
    switch (PredefinedCharsetMatch(gid, name)) {
    case 0:
        text += QStringLiteral(", GID %1 out of charset range").arg(gid);
        break;
    case 1:
        text += QStringLiteral(", ISOAdobe");
        break;
    case 2:
        text += QStringLiteral(", Expert");
        break;
    case 3:
        text += QStringLiteral(", ISOAdobe or Expert");
        break;
    case 4:
        text += QStringLiteral(", Expert Subset");
        break;
    case 5:
        text += QStringLiteral(", ISOAdobe or Expert Subset");
        break;
    case 6:
        text += QStringLiteral(", Expert or Expert Subset");
        break;
    case 7:
        text += QStringLiteral(", ISOAdobe or Expert or Expert Subset");
        break;
    case 8:
        if (const char *iso = IsoAdobeCharsetName(gid))
            text += QStringLiteral(", iso=%1").arg(QString::fromLatin1(iso));
        if (const char *exp = ExpertCharsetName(gid))
            text += QStringLiteral(", exp=%1").arg(QString::fromLatin1(exp));
        if (const char *sub = ExpertSubsetCharsetName(gid))
            text += QStringLiteral(", sub=%1").arg(QString::fromLatin1(sub));
        break;
    default:
        break;
    }
}

// Searches the font's own names from glyph 0 up and returns the first exact match, case included.
// Layout names and made-up names such as "GID7" are not considered. A null or unknown name gives a
// default ZOVGid.
ZOVGid QZOVffOTFMainNode::gidOfCachedName(const char *name)
{
    if (!m_glyphNamesValid)
        buildGlyphNameCache();
    for (uint32_t g = 0; name && g < m_glyphNameCount; ++g)
        if (m_glyphNames[g] && strcmp(m_glyphNames[g], name) == 0)
            return ZOVGid(g);
    return ZOVGid();
}

// Has two answers for no code: -1 when the glyph is out of range or there is no array, 0 when the
// glyph exists but nothing maps to it. Callers should test for values above zero.
int32_t QZOVffOTFMainNode::unicodeOfGlyph(int gid)
{
    if (!m_unicodeValid)
        buildUnicodeCache();
    if (!m_unicode || gid < 0 || uint32_t(gid) >= m_unicodeCount)
        return -1;
    return m_unicode[gid];
}

// Null when there is no array. Otherwise it has one entry per glyph, belongs to the node and goes
// with the next rebuild.
const int32_t *QZOVffOTFMainNode::unicodeCache()
{
    if (!m_unicodeValid)
        buildUnicodeCache();
    return m_unicode;
}

int QZOVffOTFMainNode::bmpUnicodeCmapIndex()
{
    if (!m_unicodeValid)
        buildUnicodeCache();
    return m_bmpUnicodeIndex;
}

int QZOVffOTFMainNode::fullUnicodeCmapIndex()
{
    if (!m_unicodeValid)
        buildUnicodeCache();
    return m_fullUnicodeIndex;
}

// Codes below 0x10000 go to the BMP subtable, or to the full one if there is no BMP subtable.
// Higher codes need the full subtable: 0x1F600 gives -1 without it. Glyph 0 is reported as -1,
// because it stands for a missing glyph.
int QZOVffOTFMainNode::glyphOfUnicode(uint32_t code)
{
    if (!m_unicodeValid)
        buildUnicodeCache();
    const CmapTable *cmap = QZOVffOTF::cmapTableOf(this);
    if (!cmap)
        return -1;
    int subtable = -1;
    if (code < 0x10000 || m_fullUnicodeIndex == -1) {
        if (code > 0xFFFF)
            return -1;
        subtable = m_bmpUnicodeIndex != -1 ? m_bmpUnicodeIndex : m_fullUnicodeIndex;
    } else {
        subtable = m_fullUnicodeIndex;
    }
    if (subtable == -1)
        return -1;
    const uint16_t g = SfntCmapLookupCode(cmap, subtable, code);
    return g == 0 ? -1 : int(g);
}

char **QZOVffOTFMainNode::allocGlyphNames(int *count)
{
    const int n = numGlyphs();
    *count = n > 0 ? n : 0;
    // Room for at least one pointer, so that a font without glyphs returns an array with a count
    // of 0, and null is left to mean failure.
    auto **names = static_cast<char **>(zovmalloc(int(sizeof(char *)) * (*count > 0 ? *count : 1)));
    if (!names)
        return nullptr;
    for (int g = 0; g < *count; ++g) {
        const char *name = glyphName(g);
        const size_t length = strlen(name);
        // Each name is copied because glyphName may hand out its shared buffer. freeGlyphNames
        // releases these blocks with free(), so zovmalloc has to return memory that free()
        // accepts.
        names[g] = static_cast<char *>(zovmalloc(int(length) + 1));
        if (!names[g]) {
            // Entry g was not allocated, so g is exactly the number of names to release.
            freeGlyphNames(names, g);
            return nullptr;
        }
        memcpy(names[g], name, length + 1);
    }
    return names;
}

// Null entries are fine, as free() ignores them; the count must not exceed the array the names
// were stored in.
void QZOVffOTFMainNode::freeGlyphNames(char **names, int count)
{
    if (!names)
        return;
    for (int g = 0; g < count; ++g)
        free(names[g]);
    free(names);
}

// Fills one table shared by all fonts, so a new call replaces the names of the font before. It has
// 65536 rows of 32 bytes, 2 MiB, and is allocated once and used again. A null font gives "GID0",
// "GID1" and so on.
void QZOVffOTFMainNode::buildGlyphNameTable(QZOVffOTFMainNode *font)
{
    if (!ttdumpGlyphNames)
        ttdumpGlyphNames = static_cast<char(*)[32]>(calloc(65536, 32));
    if (!ttdumpGlyphNames)
        return;
    for (int i = 0; i < 65536; ++i) {
        const char *name = font ? font->cachedGlyphName(i) : nullptr;
        // 31 characters and the terminating zero fill a row; a longer name is replaced by its GID
        // form rather than cut.
        if (name && strlen(name) <= 31)
            memcpy(ttdumpGlyphNames[i], name, strlen(name) + 1);
        else
            snprintf(ttdumpGlyphNames[i], 32, "GID%d", i);
    }
}

void QZOVffOTFMainNode::freeGlyphNameTable()
{
    free(ttdumpGlyphNames);
    // Lets the next buildGlyphNameTable allocate again, and makes glyphNameTable return null until
    // then.
    ttdumpGlyphNames = nullptr;
}

const char (*QZOVffOTFMainNode::glyphNameTable())[32]
{
    return ttdumpGlyphNames;
}

// The outputs get their defaults first, so they hold defined values on failure too. The index goes
// into the node path, so k = 2 looks up "cmap/List#2".
bool QZOVffOTFMainNode::cmapSubtableMappings(int k, uint32_t *count, CmapMapping **mappings, int *codeType,
                                             int *variationType, int *kind)
{
    *count = 0;
    *mappings = nullptr;
    *codeType = 4;
    *variationType = 0;
    *kind = 2;
    auto *list = qobject_cast<QZOVffCmapSubList *>(findNode(QByteArray("cmap/List#") + QByteArray::number(k)));
    if (!list) {
        postMessage(tr("[ERROR] 'cmap' table not found."), true);
        return false;
    }
    *mappings = list->currentMappings(count);
    *codeType = list->codeType();
    *variationType = list->variationType();
    QZOVffValue *format = list->findValueChild("format");
    *kind = format && format->intValue() != 0 ? 2 : 1;
    if (!*mappings) {
        *count = 0;
        postMessage(tr("[ERROR] Failed to load cmap subtable %1.").arg(k), true);
        return false;
    }
    return true;
}

// Fails when the font's outline table node is not a QZOVffUGLNode. On success the caller releases
// the records with free(), as fillCidCodeGidList does.
bool QZOVffOTFMainNode::cidMappings(uint32_t *count, CmapMapping **records, int *codeSize, int *glyphSize)
{
    auto *table = qobject_cast<QZOVffUGLNode *>(QZOVffOTF::outlineTableNodeOf(this));
    return table && QZOVffUGLNode::collectGlyphInfo(table, count, records, codeSize, glyphSize);
}

namespace {

// The text of a 'name' record: UTF-16 for two-byte records, else one
// character per byte.
QString nameRecordText(const NameRecord &r)
{
    if (SfntNameIsUnicodeRecord(r.platformID, r.encodingID, r.languageID)) {
        QString out;
        // Asking for k + 1 to be in range drops an odd last byte: a length of 5 gives two
        // characters. memcpy reads the units because the text need not be aligned for 16-bit
        // access.
        for (uint16_t k = 0; k + 1 < r.length; k += 2) {
            uint16_t unit;
            memcpy(&unit, r.string + k, 2);
            out += QChar(unit);
        }
        return out;
    }
    return QString::fromLatin1(reinterpret_cast<const char *>(r.string), r.length);
}

// The record of a name ID: Windows Unicode US English first, else the first
// of that ID; null text when the table has none or does not read.
bool fontNameText(QZOVffOTFMainNode *font, int nameId, QString *text)
{
    // Decodes a private copy of the table and frees it before returning; the text survives as a
    // QString. Calls that return non-zero have failed. On any failure the text passed in is left
    // as it was.
    SfntTableEntry *entry = nullptr;
    if (font->findTable(SfntStringToTag("name"), &entry) || !entry)
        return false;
    NameTable *table = nullptr;
    if (SfntExtIntName(entry->data, entry->length, &table))
        return false;
    int i = NameTableFindRecord(table, 0, 3, 1, 1033, nameId);
    if (i < 0)
        i = NameTableFindRecord(table, 0, -1, -1, -1, nameId);
    if (i >= 0)
        *text = nameRecordText(table->records[i]);
    SfntFreeName(&table);
    return i >= 0;
}

// The same through the name node, which shows edits not yet saved and
// decodes every string with its record's codec.
bool fontNameNodeText(QZOVffOTFMainNode *font, int nameId, QString *text)
{
    auto *node = qobject_cast<QZOVffNamingNode *>(font->child("name"));
    if (!node)
        return false;
    // The table's children exist after loading, so this comes before the search for the list.
    node->ensureLoaded();
    auto *list = qobject_cast<QZOVffNameRecordList *>(node->child("List"));
    NameTable *table = node->nameTable();
    if (!list || !table)
        return false;
    // Edits of the shown record reach the table before it is searched.
    list->storeIfLoaded();
    int i = NameTableFindRecord(table, 0, 3, 1, 1033, nameId);
    if (i < 0)
        i = NameTableFindRecord(table, 0, -1, -1, -1, nameId);
    if (i < 0)
        return false;
    *text = list->selectListItem(i, "nameString");
    return true;
}

// usWeightClass of the 'OS/2' node, or of the table bytes while the table
// has no node of its own.
bool weightClass(QZOVffOTFMainNode *font, int *weight)
{
    bool ok = false;
    *weight = font->intValue("OS2/Struct/usWeightClass", &ok);
    if (ok)
        return true;
    SfntTableEntry *entry = nullptr;
    // The value takes bytes 4 and 5, high byte first, so 6 bytes must be there. Bytes 0x02 0xBC
    // give 700.
    if (font->findTable(SfntStringToTag("OS/2"), &entry) || !entry || entry->length < 6)
        return false;
    *weight = (entry->data[4] << 8) | entry->data[5];
    return true;
}

} // namespace

// Builds the text in layers: a general answer from QZOVffFont, then the 'CFF ' font information if
// flag 2 is set, then the other font tables. A later layer replaces the text when it finds
// something, so the earlier answer remains as the fallback.
QString QZOVffOTF::fontInfoText(QZOVffOTFMainNode *font, int kind, const QString *fallback)
{
    QZOVffOTF *file = font ? font->fontFile() : nullptr;
    const int fontIndex = fontIndexOfFontNode(font);
    // The qualified call runs the QZOVffFont version itself, not an override in a derived class.
    // Without a file a temporary object answers.
    QString text = file ? file->QZOVffFont::nameString(fontIndex, kind, fallback)
                        : QZOVffFont().nameString(fontIndex, kind, fallback);
    if (!font)
        return text;
    // The encoding kind depends on the glyph repository alone and skips the layers below.
    if (kind == 6)
        return uglGetPredefEncoding(glyphRepositoryOf(font)) == 1 ? QStringLiteral("AdobeStandardEncoding")
                                                                  : QStringLiteral("FontSpecific");
    const uint32_t flags = font->outlineFlags();
    if (flags & 2) {
        static const char *const paths[8] = {nullptr,
                                             "CFF /FontInfo/FullName",
                                             "CFF /FontInfo/FamilyName",
                                             "CFF /FontInfo/Weight",
                                             "CFF /FontInfo/version",
                                             "CFF /FontInfo/Notice",
                                             nullptr,
                                             "CFF /FontInfo/Copyright"};
        // Kind 0 picks its path by flag 4, and the range test guards the array. A null path skips
        // the lookup.
        const char *path = kind == 0 ? ((flags & 4) ? "CFF /FontInfo/CIDFontName" : "CFF /FontInfo/FontName")
                         : kind >= 0 && kind < 8 ? paths[kind]
                                                 : nullptr;
        if (auto *value = path ? qobject_cast<QZOVffValue *>(font->findNode(path)) : nullptr)
            text = value->text();
    }
    // Without flag 1 a text found so far is final. With it, the tables below are asked even if
    // there is a text already.
    if (!(flags & 1) && !text.isEmpty())
        return text;
    switch (kind) {
    case 7:
    case 2:
    case 1:
    case 0: {
        const int nameId = kind == 7 ? 0 : kind == 2 ? 1 : kind == 1 ? 4 : 6;
        if (!fontNameNodeText(font, nameId, &text))
            fontNameText(font, nameId, &text);
        break;
    }
    case 3: {
        int value = 0;
        if (weightClass(font, &value)) {
            // Rounds to the nearest hundred and clamps to 100 to 900, so the index below stays
            // within 0 to 8. 349 gives 300, "Light"; 350 gives 400, "Normal (Regular)"; 0 gives
            // 100 and 950 gives 900.
            int w = ((value + 50) / 100) * 100;
            w = w <= 0 ? 100 : w > 900 ? 900 : w;
            static const char *const weights[9] = {"Thin",
                                                   "Extra-light (Ultra-light)",
                                                   "Light",
                                                   "Normal (Regular)",
                                                   "Medium",
                                                   "Semi-bold (Demi-bold)",
                                                   "Bold",
                                                   "Extra-bold (Ultra-bold)",
                                                   "Black (Heavy)"};
            text = QString::fromLatin1(weights[w / 100 - 1]);
        }
        break;
    }
    case 4:
        if (auto *value = qobject_cast<QZOVffValue *>(font->findNode("head/Struct/fontRevision")))
            text = value->text();
        break;
    case 5:
        text = fontInfoText(font, 7, fallback);
        break;
    default:
        break;
    }
    return text;
}

bool QZOVffOTF::isComponentOf(QZOVffOTFMainNode *font, int a, int b)
{
    return uglGlyphReferences(glyphRepositoryOf(font), a, b);
}

// Null when the outline table node is of another class; callers pass that on to the ugl functions.
UGLRepository *QZOVffOTF::glyphRepositoryOf(QZOVffNode *fontNode)
{
    auto *table = qobject_cast<QZOVffUGLNode *>(outlineTableNodeOf(fontNode));
    return table ? table->repository() : nullptr;
}

// Without a loaded layout the answer is -1, which hasLayoutGlyphNames and layoutGlyphName treat as
// an absent column.
int QZOVffOTF::layoutColumn(const char *name) const
{
    if (chatab_columns(&m_layout) <= 0)
        return -1;
    return chatab_column_id(&m_layout, name);
}

// Holds the list's lock from clearing to filling and releases it on each path before a message is
// posted. The list is cleared first, so a font without CID mappings does not leave the entries of
// another font behind.
bool QZOVffOTF::fillCidCodeGidList(int fontIndex, ZOVCodeGidList *list)
{
    uclList *l = list->lock();
    uclClear(l);
    uint32_t count = 0;
    CmapMapping *records = nullptr;
    int codeSize = 0, glyphSize = 0;
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    if (!font || !font->cidMappings(&count, &records, &codeSize, &glyphSize) || !records) {
        list->unlock();
        postMessage(tr("[ERROR] Failed to load CID code to gid list."), true);
        return false;
    }
    // The fill marks the list as sorted by code, but glyph order is not CID
    // order in every font: sort first, so that searches by CID hold.
    std::sort(records, records + count, [](const CmapMapping &a, const CmapMapping &b) {
        // Equal codes are ordered by glyph, which makes the result the same on every run.
        return a.code != b.code ? a.code < b.code : a.glyph < b.glyph;
    });
    // Wraps the records without copying them; they are freed right after the fill, so they must
    // not be used later. The 4 stands where fillCmapCodeGidList passes the subtable's format.
    CmapMappingList mappings{count, count, records};
    const int rc = uclCmapFill(l, &mappings, 4);
    free(records);
    // CIDs are no character codes of an encoding.
    if (rc == 0)
        uclSetFlags(l, UCL_CHARCODES, 0);
    list->unlock();
    if (rc) {
        postMessage(tr("[ERROR] uclCmapFill() failed with error code %1.").arg(rc), true);
        return false;
    }
    return true;
}

// Fills from the subtable in the order its mappings have; they belong to the 'cmap' record and are
// not freed here. A missing font, a missing table and an index out of range share the last
// message, with the list left cleared.
bool QZOVffOTF::fillCmapCodeGidList(int fontIndex, int k, ZOVCodeGidList *list)
{
    uclList *l = list->lock();
    uclClear(l);
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    const CmapTable *cmap = font ? cmapTableOf(font) : nullptr;
    if (cmap && k >= 0 && k < cmap->numTables) {
        const CmapSubtable &sub = cmap->subtables[k];
        const int rc = uclCmapFill(l, &sub.mappings, sub.format);
        list->unlock();
        if (rc) {
            postMessage(tr("[ERROR] uclCmapFill() failed with error code %1.").arg(rc), true);
            return false;
        }
        return true;
    }
    list->unlock();
    postMessage(tr("[ERROR] Failed to load 'cmap' code to gid list at subtable index %1.").arg(k), true);
    return false;
}

CmapTable *QZOVffOTF::cmapTableOf(QZOVffNode *fontNode)
{
    // The caches ask first, often before anything loaded the font's tables.
    if (fontNode)
        fontNode->ensureLoaded();
    auto *cmap = fontNode ? qobject_cast<QZOVffCmapNode *>(fontNode->child("cmap")) : nullptr;
    // A 'cmap' node without children is treated like a missing table. The returned record stays
    // the node's property, so callers must not free it.
    if (!cmap || cmap->childCount() == 0)
        return nullptr;
    return static_cast<CmapTable *>(cmap->record());
}
