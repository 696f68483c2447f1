/*
 * Reads a file of Unicode variation sequences and pastes the result into the font's format 14
 * 'cmap' subtable. The reader gets two lookup lists, glyph names and character codes of the font,
 * and fills a list of mappings, which then goes through the clipboard form of the mapping node.
 * The file is read and its result checked before the font is touched, so an unreadable or
 * fruitless file leaves it as it was. Errors come back as translated text, and an empty string
 * means success.
 */
#include "uvsimport.h"

#include "fontexchange.h"
#include "qzovclipboard.h"
#include "qzovffcmapnodes.h"
#include "qzovfffont.h"
#include "qzovffnode.h"
#include "qzovffotf.h"
#include "qzovffselection.h"
#include "qzovffxnode.h"
#include "qzovmessage.h"
#include "sfntcmap.h"
#include "sidtable.h"
#include "uclist.h"
#include "zovgid.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstring>

namespace {

// Uses the QObject context, so translations of these messages must be filed under that name.
QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// The pool that the glyph-name list points into, freed with the import.
struct PoolHolder {
    SidTable *pool = SidTableNew();
    ~PoolHolder() { SidTableFree(&pool); }
};

// Starts zeroed and is freed on every way out of the import, the early error returns included.
struct SequenceList {
    CmapMappingList list{};
    ~SequenceList() { ttcmapUvsFreeCodeGidList(&list); }
};

// Names of the font's glyphs, sorted, one glyph kept per name.
bool buildNameList(QZOVffFont *font, int fontIndex, SidTable *pool, ZOVCodeGidList &names)
{
    const int n = font->glyphCount(fontIndex);
    uclList *list = names.lock();
    if (n <= 0 || !pool || uclSetCountRewind(list, uint32_t(n)) != 0)
        return false;
    // Codes are first stored as 4-byte sids and turned into strings in a second pass. Taking
    // string pointers in this loop would be too early, as the pool is still growing.
    uclSetCodeType(list, UCLNumType, 4);
    uclSetGidType(list, UCLNumType, 2);
    for (int i = 0; i < n; ++i) {
        const ZOVGid gid = font->gid(i, fontIndex);
        const QByteArray name = font->glyphName(gid, fontIndex).toLocal8Bit();
        const uint32_t sid = SidTableGetSid(pool, name.constData());
        // Glyphs without a glyph number or a pooled name are left out, so the list may end up
        // shorter than n; uclTrim below follows the loop for that reason.
        if (gid.number() < 0 || sid == SID_NONE)
            continue;
        uclItem *e = uclNextEntry(list);
        if (!e)
            break;
        uclValueSetNumber(&e->code, sid);
        uclGidSetNumber(&e->gid, uint32_t(gid.number()));
    }
    uclTrim(list);
    // Every name is pooled by now, so the strings stay where they are.
    for (uint32_t i = 0; i < uclCount(list); ++i) {
        uclValue *code = uclEntryCodeAt(list, i);
        uclValueSetString(code, SidTableGetString(pool, uclValueNumber(code)));
    }
    // The type has to change before the sort, which must order the entries as names and not as
    // numbers.
    uclSetCodeType(list, UCLNamType, 0);
    uclSort(list, 1);
    names.unlock();
    return true;
}

} // namespace

// Returns the subtable's index or -1, which covers a reference that is not a cmap subtable list, a
// missing subtable when add is false, and a failed growth.
int findOrAddUvsSubtable(const QZOVffXNode &subtables, bool add)
{
    auto *list = qobject_cast<QZOVffCmapSubList *>(subtables.node());
    int index = list && list->record() ? SfntCmapFindUvsSubtable(list->record()) : -1;
    if (index != -1 || !add || !list)
        return index;
    QZOVffNode *owner = subtables.owner();
    const int before = subtables.itemCount();
    const QZOVffSelection selection(subtables.path(), -1, -1);
    // The count is compared as well as the result, so the fields below are written only if exactly
    // one entry was added.
    if (!owner || !owner->growSelection(selection, 1, false) || subtables.itemCount() != before + 1)
        return -1;
    QZOVffXNode ref(subtables);
    // Signals stay blocked while the fields are set one by one, so listeners do not see a
    // half-described subtable; touchSelection then reports the finished entry. The fields are
    // written to child 0, so the code counts on the new entry being placed first.
    const bool blocked = owner->blockSignals(true);
    ref.setChildInt(0, "platformID", 0, false);
    ref.setChildInt(0, "encodingID", 5, false);
    ref.setChildInt(0, "format", 14, false);
    ref.setChildInt(0, "languageID", 0, false);
    owner->blockSignals(blocked);
    owner->touchSelection(selection, 5, true);
    // The index is looked up again instead of assumed. With add false, the recursion ends after
    // this one call.
    return findOrAddUvsSubtable(subtables, false);
}

QString importUvsEncoding(const QZOVffXNode &fontRef, int fontIndex, const QString &path)
{
    QZOVffFont *font = fontRef.font();
    if (!font)
        return tr("missing target font interface");

    // The reader answers no entries for a file it cannot open, which would
    // empty the subtable; the user meant the file, so that is an error.
    const QByteArray local = QFile::encodeName(path);
    // Only tests that the file opens; the reader opens it again from the same encoded path.
    if (FILE *probe = fopen(local.constData(), "rb"))
        fclose(probe);
    else
        return tr("cannot open file \"%1\"").arg(path);

    // Must be declared before names: locals are destroyed in reverse order, and the entries of
    // names point to strings in this pool.
    PoolHolder pool;
    ZOVCodeGidList names;
    if (!buildNameList(font, fontIndex, pool.pool, names))
        return tr("failed to build glyph name encoding list");

    ZOVCodeGidList cids;
    // The list is sorted only if it was filled; otherwise the reader gets it as it stands, and
    // sequences can still be resolved by glyph name.
    if (font->fillCodeGidListFor(fontIndex, &cids) == 1)
        cids.sort(1);

    SequenceList sequences;
    uint32_t skipped = 0;
    const SfntStatus rc =
        ttcmapUvsReadCodeGidList(local.constData(), cids.lock(), names.lock(), &sequences.list, &skipped);
    if (rc != 0)
        return tr("ttcmapUvsReadCodeGidList() failed with error code %1").arg(int(rc));
    // An empty format 14 subtable is invalid, and a file that gives nothing
    // (another kind of file, under a remembered filter) is not what was meant.
    if (sequences.list.count == 0 && skipped == 0)
        return tr("no variation sequence read from \"%1\": it holds nothing but comments and blank lines").arg(path);
    if (sequences.list.count == 0)
        return tr("no variation sequence read from \"%1\": all its %2 lines other than comments skipped, since they "
                  "do not read as a sequence or name no glyph of the font")
            .arg(path)
            .arg(skipped);

    QZOVffXNode subtables = QZOVffOTF::fontXNodeOf(fontRef, fontIndex);
    subtables.setChildPath("cmap/List");
    if (!subtables.hasListNode())
        return tr("missing cmap subtable list");
    // Checked before findOrAddUvsSubtable, which may already change the font by adding a subtable.
    if (fontRef.isReadOnly() || subtables.isReadOnly())
        return tr("no write permission for target file node");
    const int index = findOrAddUvsSubtable(subtables, true);
    if (index == -1)
        return tr("failed to grow variation sequences subtable");

    QZOVffXNode mapping(subtables);
    mapping.setChildPath(index, "GlyphMapping");
    if (!mapping.hasListNode())
        return tr("missing variation sequences mapping list");

    QZOVffNode *owner = mapping.owner();
    const int count = mapping.itemCount();
    // Spans all existing entries, so the paste applies to the whole list and not to one place in
    // it. An empty list has no first entry and takes -1 for both ends: 5 entries give 0 to 4, none
    // give -1 to -1.
    const QZOVffSelection all(mapping.path(), count > 0 ? 0 : -1, count > 0 ? count - 1 : -1);
    // The mapping list pastes its own copy form: the entry count, then the
    // entries of 12 bytes (base, selector, glyph).
    const uint32_t n = sequences.list.count;
    // Three sequences make a block of 4 + 3 * 12 = 40 bytes. It is left uninitialized because the
    // two copies below fill it completely.
    QByteArray block(qsizetype(sizeof n + n * sizeof(CmapMapping)), Qt::Uninitialized);
    memcpy(block.data(), &n, sizeof n);
    memcpy(block.data() + sizeof n, sequences.list.entries, n * sizeof(CmapMapping));
    QZOVClipboard clip;
    clip.setBlock(block.constData(), int(block.size()), mapping.path());
    owner->pasteClipboard(&clip, all, 5, true);
    // Skipped lines do not fail the import once at least one sequence was read; they are reported
    // as a warning and the result is still the empty string.
    if (skipped)
        postMessage(tr("[WARNING] Import unicode variation sequence file, %1 lines of \"%2\" skipped: they do not "
                       "read as a sequence or name no glyph of the font.")
                        .arg(skipped)
                        .arg(path),
                    true);
    return QString();
}
