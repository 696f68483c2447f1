/*
 * Presents the 'post' table as editable nodes: its bytes are decoded into one record, the header
 * and, for version 2.0, the glyph names are shown from it, and edits go back into it for encoding.
 * The name list only borrows the names held by that record. A changed version stores the header,
 * fits the names to the font's glyph count and has the children loaded again. When glyphs are
 * pasted or removed, the list's slots must be moved with them through pasteNames and removeNames.
 */
#include "qzovffpostnode.h"

#include "nodepath.h"
#include "qzovclipboard.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"
#include "sfntnum.h"

#include <cstdlib>

namespace {

// The first row pairs the node name "formatType" with the field name "version". setChanged looks
// for "formatType" in the path, so renaming it here alone would stop the name list from following
// a version change.
const QZOVffFieldRow postHeaderRows[] = {
    {"formatType", "version", 15, false, 2},
    {"italicAngle", "italicAngle", 15, false, 2},
    {"underlinePosition", "underlinePosition", 8, false, 2},
    {"underlineThickness", "underlineThickness", 8, false, 2},
    {"isFixedPitch", "isFixedPitch", 17, false, 2},
    {"minMemType42", "minMemType42", 17, false, 2},
    {"maxMemType42", "maxMemType42", 17, false, 2},
    {"minMemType1", "minMemType1", 17, false, 2},
    {"maxMemType1", "maxMemType1", 17, false, 2},
};

// The number of glyphs from first to last inside a font of count glyphs;
// an empty range sets first to all bits and last to 0.
uint32_t clampGlyphRange(uint32_t count, uint32_t *first, uint32_t *last)
{
    if (count == 0 || *first >= count || *last < *first) {
        *first = 0xFFFFFFFFu;
        *last = 0;
        return 0;
    }
    // Only the end is clamped: with 10 glyphs, a range of 8 to 20 becomes 8 to 9 and returns 2,
    // while one that starts at 10 was rejected above.
    if (*last >= count)
        *last = count - 1;
    return *last - *first + 1;
}

// The font's current glyph names, for a name list made from nothing. The
// font node does not name its glyphs yet, so such a list starts as
// ".notdef" throughout.
char **fontGlyphNames(QZOVffOTFMainNode *, int *count)
{
    *count = 0;
    // With null here, fitNameList skips copying names, and its size fit adds the slots for all
    // glyphs starting from 0.
    return nullptr;
}

void freeFontGlyphNames(char ***names, int count)
{
    if (!*names)
        return;
    for (int i = 0; i < count; ++i)
        free((*names)[i]);
    free(*names);
    *names = nullptr;
}

} // namespace

QZOVffPostNode::QZOVffPostNode(QZOVffNode *parent, int accessFlags) : QZOVffOTFTabNode(parent, "post", accessFlags)
{
    setTag(SfntStringToTag("post"));
    setEditFlags(editFlags() | EditRemove);
}

QZOVffPostNode::~QZOVffPostNode()
{
    // A virtual call from the base destructor would no longer reach this class, so the record has
    // to be freed here.
    QZOVffPostNode::freeRecord();
}

void QZOVffPostNode::loadChildren()
{
    ensureRecord();
    beginChildUpdate();
    if (m_record) {
        keepRecordChild<QZOVffPostHeaderStruct>("Header", m_record);
        // A list left from an earlier version 2.0 goes with the update.
        if (m_record->version == POST_VERSION_2)
            keepRecordChild<QZOVffPostNameList>("List", PostGlyphNameData(m_record));
    }
    endChildUpdate();
}

void QZOVffPostNode::setChanged(const QByteArray &path)
{
    if (m_record && path.contains("post/Header/formatType")) {
        fitNameList();
        // The change is reported for the table as a whole, not for the one field, because
        // fitNameList has just marked the children for reloading.
        QZOVffOTFTabNode::setChanged(nodePath());
        return;
    }
    QZOVffOTFTabNode::setChanged(path);
}

void QZOVffPostNode::fitNameList()
{
    PostGlyphNames *names = PostGlyphNameData(m_record);
    // Counted before the header is stored: a count of 0 means there are no names to preserve, and
    // only then are the font's own names asked for.
    int count = PostGlyphCount(names);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0);
    int n = 0;
    char **fontNames = count == 0 && font ? fontGlyphNames(font, &n) : nullptr;
    // The new version goes into the record with the other header values.
    QZOVffNode::storeChildren();
    if (m_record->version == POST_VERSION_2) {
        SfntStatus rc = SFNT_OK;
        if (fontNames) {
            rc = PostInsertGlyphs(names, 0, n);
            if (rc == SFNT_OK)
                rc = PostSetNamesFromList(names, fontNames, n);
            // Counted again after the insertion, so that the fit below adds or removes only the
            // remaining difference.
            count = PostGlyphCount(names);
        }
        bool ok = false;
        const int glyphs = QZOVffOTF::numGlyphsOf(this, &ok, 0);
        // Without a glyph count from the font the list keeps its size. Otherwise 5 names for 8
        // glyphs insert 3 slots at 5, and 8 names for 5 glyphs pass -3 at 5, which removes the
        // last three.
        if (rc == SFNT_OK && ok) {
            if (count < glyphs)
                rc = PostInsertGlyphs(names, count, glyphs - count);
            else if (glyphs < count)
                rc = PostInsertGlyphs(names, glyphs, glyphs - count);
        }
        if (rc)
            postMessage(tr("[ERROR] 'post' table name list fitting error %1.").arg(rc), true);
    }
    // Done whatever the version or the outcome, since the "List" child may have to appear, go, or
    // show another count.
    markUnloaded();
    if (font)
        font->invalidateGlyphNameCache();
    freeFontGlyphNames(&fontNames, n);
}

const PostGlyphNames *QZOVffPostNode::glyphNames()
{
    ensureRecord();
    // The names belong to the record, so a caller must not hold the pointer across a new decode or
    // freeRecord.
    return PostVersion(m_record) == POST_VERSION_2 ? PostGlyphNameData(m_record) : nullptr;
}

uint16_t QZOVffPostNode::decode(const uint8_t *bytes, uint32_t count)
{
    // Decoding can happen more than once; the earlier record is released before m_record is
    // overwritten.
    freeRecord();
    return SfntExtIntPost(bytes, count, &m_record);
}

uint16_t QZOVffPostNode::encode(uint8_t **bytes, uint32_t *count)
{
    if (encodesNothing(m_record, bytes, count))
        return 0;
    return SfntIntExtPost(m_record, bytes, count);
}

void QZOVffPostNode::freeRecord()
{
    SfntFreePost(&m_record);
}

QZOVffPostHeaderStruct::QZOVffPostHeaderStruct(PostTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffFieldStruct("Header", record, parent, sfntPostFields, sfntPostFieldCount, postHeaderRows,
                        int(sizeof postHeaderRows / sizeof postHeaderRows[0]), accessFlags)
{
}

QZOVffPostNameList::QZOVffPostNameList(PostGlyphNames *names, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "List", accessFlags)
{
    setEditFlags(EditRemove);
    // These are also the names under which loadItem makes the two values and storeItem and
    // setChanged find them.
    m_columnNames = {"glyphNameIndex", "names"};
    setRecord(names);
}

void QZOVffPostNameList::setRecord(PostGlyphNames *names)
{
    m_names = names;
    setCount(uint32_t(PostGlyphCount(names)));
    createListItems();
}

// Nothing is made in advance: loadItem creates the two values when they are missing.
void QZOVffPostNameList::createListItems()
{
}

bool QZOVffPostNameList::loadItem(uint32_t n)
{
    const int index = PostGlyphNameIndex(m_names, int(n));
    if (index < 0)
        return false;
    const QString name = QString::fromLatin1(PostGlyphName(m_names, index, ".notdef"));
    beginChildUpdate();
    keepIntValue("glyphNameIndex", 10, index, 2);
    // An existing value is reused and must be added again, because a child not added during the
    // update is dropped at its end.
    if (QZOVffValue *v = findValueChild("names")) {
        v->parseText(name);
        addChild(v);
    } else {
        new QZOVffValue(this, name, "names", 2);
    }
    endChildUpdate();
    return true;
}

void QZOVffPostNameList::storeItem()
{
    const int glyph = currentIndex();
    QZOVffValue *indexValue = findValueChild("glyphNameIndex");
    QZOVffValue *nameValue = findValueChild("names");
    if (!m_names || glyph < 0 || !indexValue || !nameValue)
        return;
    // Latin-1 takes one byte per character, so the size checked here is also the character count
    // given in the message.
    const QByteArray name = nameValue->text().toLatin1();
    // Its length byte could not hold it: refused, never written wrapped.
    if (name.size() > POST_MAX_NAME_LENGTH) {
        postMessage(tr("[ERROR] Glyph name of %1 characters in node \"%2\" refused: a 'post' glyph name has at "
                       "most %3 characters.")
                        .arg(name.size())
                        .arg(QString::fromLatin1(nodePath()))
                        .arg(POST_MAX_NAME_LENGTH),
                    true);
        return;
    }
    const SfntStatus rc = PostSetGlyphName(m_names, glyph, indexValue->intValue(), name.constData());
    if (rc)
        postMessage(tr("[ERROR] Node \"%1\" : PostSetGlyphName() failed with error code %2.")
                        .arg(QString::fromLatin1(nodePath()))
                        .arg(rc),
                    true);
}

void QZOVffPostNameList::setChanged(const QByteArray &path)
{
    QZOVffValue *indexValue = findValueChild("glyphNameIndex");
    QZOVffValue *nameValue = findValueChild("names");
    // Changing one value from here can call back into this method; m_syncing keeps that nested
    // call from starting another sync.
    if (!m_syncing && m_names && hasCurrentItem() && indexValue && nameValue) {
        const int glyph = currentIndex();
        const QByteArray last = nodePathLastName(path);
        // The two values show one index; each edit brings the other along.
        m_syncing = true;
        if (last == "names") {
            storeItem();
            // Read back after storing, since the new name may have given the glyph another index.
            const int index = PostGlyphNameIndex(m_names, glyph);
            indexValue->changeInt(index);
            // A refused name goes back to the one the glyph has.
            nameValue->changeText(QString::fromLatin1(PostGlyphName(m_names, index, ".notdef")));
        } else if (last == "glyphNameIndex") {
            const int typed = indexValue->intValue();
            PostSetGlyphName(m_names, glyph, typed, nullptr);
            nameValue->changeText(QString::fromLatin1(PostGlyphName(m_names, typed, ".notdef")));
            indexValue->changeInt(PostGlyphNameIndex(m_names, glyph));
        }
        m_syncing = false;
        invalidateFontGlyphNames();
    }
    // Also reached by a call made during the sync, so the other value's change is still passed on
    // to the base class.
    QZOVffOTFTabList::setChanged(path);
}

void QZOVffPostNameList::fixup(int mode)
{
    const uint32_t count = uint32_t(PostGlyphCount(m_names));
    // The steps build on each other: mode 3 only refreshes the count, mode 5 compacts the names
    // first, and mode 0 does neither but still drops the cached names.
    if (mode >= 5 && m_names) {
        const SfntStatus rc = PostCompactNames(m_names);
        if (rc)
            postMessage(tr("[ERROR] Fix up node \"%1\" failed with error code %2.")
                            .arg(QString::fromLatin1(nodePath()))
                            .arg(rc),
                        true);
    }
    if (mode >= 1)
        setCount(count);
    invalidateFontGlyphNames();
    QZOVffOTFTabList::fixup(mode);
}

bool QZOVffPostNameList::pasteFromClipboard(QZOVClipboard *, const QZOVffSelection &)
{
    return false;
}

bool QZOVffPostNameList::removeRange(uint32_t, uint32_t)
{
    return false;
}

bool QZOVffPostNameList::copyRange(QZOVClipboard *, uint32_t, uint32_t)
{
    return false;
}

bool QZOVffPostNameList::createItem()
{
    return false;
}

bool QZOVffPostNameList::pasteNames(QZOVClipboard *clip, int position, int count, int blockIndex)
{
    // A table without a name list has nothing to keep in step with the glyphs, so this counts as
    // success.
    if (!m_names)
        return true;
    if (!clip || count < 0)
        return false;
    const char *data = nullptr;
    int size = 0;
    clip->block(blockIndex, &data, &size);
    // A pending edit belongs to the current glyph number, so it is stored before the insertion
    // shifts the numbers.
    storeIfLoaded();
    const SfntStatus rc = PostInsertGlyphNames(m_names, position, count, reinterpret_cast<const uint8_t *>(data),
                                               data && size > 0 ? uint32_t(size) : 0);
    // Taken from the record even after an error, so that the list shows the count the names really
    // have.
    setCount(uint32_t(PostGlyphCount(m_names)));
    setChanged(nodePath());
    if (rc)
        postMessage(tr("[ERROR] Node \"%1\" : PostInsertGlyphNames() failed with error code %2.")
                        .arg(QString::fromLatin1(nodePath()))
                        .arg(rc),
                    true);
    return rc == SFNT_OK;
}

bool QZOVffPostNameList::removeNames(int first, int last)
{
    if (!m_names)
        return true;
    uint32_t from = uint32_t(first), to = uint32_t(last);
    // Negative bounds are caught before the unsigned values are used, where -1 would pass as a
    // huge end. With 10 names, 8 to 12 gives from 8 and n 2, so the call below removes two slots
    // at 8.
    const uint32_t n = first < 0 || last < 0 ? 0 : clampGlyphRange(uint32_t(PostGlyphCount(m_names)), &from, &to);
    if (n == 0)
        return true;
    storeIfLoaded();
    const SfntStatus rc = PostInsertGlyphs(m_names, int(from), -int(n));
    setCount(uint32_t(PostGlyphCount(m_names)));
    setChanged(nodePath());
    if (rc)
        postMessage(tr("[ERROR] Node \"%1\" : PostInsertGlyphs() failed with error code %2.")
                        .arg(QString::fromLatin1(nodePath()))
                        .arg(rc),
                    true);
    return rc == SFNT_OK;
}

void QZOVffPostNameList::invalidateFontGlyphNames()
{
    if (QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0))
        font->invalidateGlyphNameCache();
}
