/*
 * Moves glyphs between fonts by treating them as items of a font's glyph list node, with charIndex
 * turning each gid into a list position. copyGlyphs packs one clipboard item per glyph,
 * pasteGlyphs unpacks them and pairs them with targets by position, and cutting is a copy followed
 * by a removal. copyGlyph skips the packing and carries one glyph straight from list to list.
 * Pastes run with the target's signals blocked, and touchSelection is called once the block is
 * lifted.
 */
#include "qzovglyphcopy.h"

#include "qzovffcharset.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovfflist.h"
#include "qzovffselection.h"
#include "qzovffxnode.h"
#include "qzovmessage.h"

#include <QCoreApplication>
#include <QSignalBlocker>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("QZOVGlyphCopy", text);
}

QString gidText(const ZOVGid &gid)
{
    char buffer[64];
    return QString::fromLatin1(gid.toText(buffer, int(sizeof buffer)));
}

// The file's attributes as they travel with one copy; the previous ones
// come back afterwards, so the copy leaves the file as it found it.
class CopyAttributes
{
public:
    // A node that is null or not a QZOVffFile leaves m_file null, and both constructor and
    // destructor then do nothing.
    CopyAttributes(QZOVffNode *node, bool withoutHints) : m_file(qobject_cast<QZOVffFile *>(node))
    {
        if (!m_file)
            return;
        m_saved = m_file->attributes();
        m_file->clearAttributes();
        if (withoutHints)
            m_file->addAttribute("uglnohints");
    }
    // Runs on each way out of the scope, including the early return for a missing gid.
    ~CopyAttributes()
    {
        if (!m_file)
            return;
        m_file->clearAttributes();
        if (!m_saved.isEmpty())
            m_file->addAttribute(m_saved.constData());
    }
    CopyAttributes(const CopyAttributes &) = delete;
    CopyAttributes &operator=(const CopyAttributes &) = delete;

private:
    // Not owned: the file must outlive this object, which writes to it once more when destroyed.
    QZOVffFile *m_file;
    QByteArray m_saved;
};

} // namespace

// The clipboard is emptied before the first check, so every error return leaves it empty instead
// of holding an older copy.
QString copyGlyphs(QZOVClipboard &clip, const QList<ZOVGid> &gids, const QZOVffXNode &source, int fontIndex,
                   int hintMode)
{
    clip.clear();
    QZOVffFont *font = source.font();
    if (!font)
        return tr("missing source font interface");
    QZOVffXNode list = font->glyphListNode(fontIndex);
    if (!list.hasListNode())
        return tr("missing source glyph list");
    const CopyAttributes attributes(source.owner(), hintMode != 1);
    QZOVClipboardList items;
    for (const ZOVGid &gid : gids) {
        const int ci = font->charIndex(gid, fontIndex);
        if (ci == -1) {
            // Nothing of a partial list is packed.
            clip.clear();
            return tr("gid (%1) missing in source font").arg(gidText(gid));
        }
        QZOVClipboard item;
        // Each glyph gets an item of its own, in the order of gids, because pasteGlyphs matches
        // item k with target k.
        list.copySelection(&item, QZOVffSelection(list.path(), ci));
        items.append(item);
    }
    clipboardPackGlyphList(items, clip, GlyphListClipName);
    return QString();
}

QString cutGlyphs(QZOVClipboard &clip, const QList<ZOVGid> &gids, const QZOVffXNode &source, int fontIndex,
                  int hintMode)
{
    // Nothing is removed unless the whole copy succeeded; one missing gid keeps all glyphs in the
    // source.
    const QString error = copyGlyphs(clip, gids, source, fontIndex, hintMode);
    if (!error.isEmpty())
        return error;
    return removeGlyphs(gids, source, fontIndex);
}

// Unlike copying, a missing font, list or gid is no error here: the text returned is empty on
// every path.
QString removeGlyphs(const QList<ZOVGid> &gids, const QZOVffXNode &fontRef, int fontIndex)
{
    QZOVffFont *font = fontRef.font();
    if (!font)
        return QString();
    QZOVffXNode list = font->glyphListNode(fontIndex);
    if (!list.hasListNode())
        return QString();
    // Positions are gathered first and removed in one call. Removing 3 and 5 singly would shift
    // the second glyph to 4 before its turn.
    QZOVffSelection selection(list.path());
    bool any = false;
    for (const ZOVGid &gid : gids) {
        const int ci = font->charIndex(gid, fontIndex);
        if (ci >= 0) {
            selection.indices().add(uint32_t(ci));
            any = true;
        }
    }
    if (any)
        list.removeSelection(selection, 1, true);
    return QString();
}

QString pasteGlyphs(const QZOVClipboard &clip, const QList<ZOVGid> &targets, const QZOVffXNode &target,
                    int fontIndex)
{
    QZOVffFont *font = target.font();
    if (!font)
        return tr("missing target font interface");
    QZOVffXNode list = font->glyphListNode(fontIndex);
    if (!list.hasListNode())
        return tr("missing target glyph list");
    QZOVClipboardList items;
    clipboardUnpackGlyphList(items, clip, GlyphListClipName);
    if (items.isEmpty())
        return tr("no source glyphs to paste");
    // All targets are looked up before the loop, since setGid changes the gids that charIndex
    // searches.
    QList<int> indices;
    for (const ZOVGid &gid : targets)
        indices.append(font->charIndex(gid, fontIndex));
    // With 5 items and 3 targets, 3 pairs are pasted and the first warning below reports 2 left
    // over.
    const qsizetype pairs = std::min(items.size(), targets.size());
    {
        const QSignalBlocker blocker(target.owner());
        for (qsizetype k = 0; k < pairs; ++k) {
            const int ci = indices.at(k);
            // A target missing from the font uses up its item too, so later pairs stay matched.
            if (ci == -1)
                continue;
            QZOVClipboard &item = items[k];
            const QZOVffSelection at(list.path(), ci);
            if (list.canPasteClipboard(&item, at)) {
                list.pasteClipboard(&item, at, 1, false);
                // Set after the paste, so that the pasted data cannot replace the target's gid.
                font->setGid(fontIndex, ci, targets.at(k));
            } else {
                postMessage(tr("[WARNING] Cannot paste \"%1\" to \"%2\".")
                                .arg(QString::fromLatin1(item.lastName() ? item.lastName() : ""),
                                     QString::fromLatin1(list.path())));
            }
        }
    }
    list.touchSelection(QZOVffSelection(list.path()), 1, true);
    if (items.size() > pairs)
        postMessage(tr("[WARNING] %1 source glyphs left to paste.").arg(items.size() - pairs));
    if (targets.size() > pairs)
        postMessage(tr("[WARNING] %1 target glyphs left unchanged.").arg(targets.size() - pairs));
    return QString();
}

QString copyGlyph(const QZOVffFontInfo &target, const ZOVGid &targetGid, const QZOVffFontInfo &source,
                  const ZOVGid &sourceGid)
{
    QZOVffXNode targetList = target.glyphListNode();
    QZOVffXNode sourceList = source.glyphListNode();
    const int targetIndex = target.charIndex(targetGid);
    const int sourceIndex = source.charIndex(sourceGid);
    QZOVffFont *targetFont = target.font();
    if (!targetList.hasListNode() || !targetGid.isValid() || !targetFont)
        return tr("missing target");
    if (sourceIndex == -1 || !sourceList.hasListNode())
        return tr("missing source");
    // Copying a glyph onto itself succeeds without touching the list; a missing source has already
    // been reported by then.
    if (targetList.owner() == sourceList.owner() && qstrcmp(targetList.path(), sourceList.path()) == 0
        && targetGid.compare(sourceGid) == 0)
        return QString();
    QZOVClipboard item;
    {
        // Hints travel with the glyph here. The scope puts the attributes back before the paste,
        // which matters when source and target are the same file.
        const CopyAttributes attributes(source.fileNode(), false);
        sourceList.copySelection(&item, QZOVffSelection(sourceList.path(), sourceIndex));
    }
    // A target gid not yet in the font is appended: in a list of 10 items it is pasted at 10.
    const int at = targetIndex == -1 ? targetList.itemCount() : targetIndex;
    {
        const QSignalBlocker blocker(targetList.owner());
        targetList.pasteClipboard(&item, QZOVffSelection(targetList.path(), at), 1, true);
    }
    // The count is read again after the paste: an append at 10 worked only if the list now holds
    // at least 11 items.
    if (at >= targetList.itemCount())
        return tr("paste target failed");
    bool set = false;
    {
        const QSignalBlocker blocker(targetList.owner());
        set = targetFont->setGid(target.fontIndex(), at, targetGid);
    }
    if (!set)
        return tr("set target gid failed");
    targetList.touchSelection(QZOVffSelection(targetList.path()), 5, true);
    return QString();
}
