/*
 * Keeps a stack of outline snapshots per glyph id and moves a character's outline into and out of
 * it. Writing a version serializes the current outline into a new newest item together with the
 * font's current glyph version number. Restoring reads the newest item back into the outline and
 * uses that number to choose between the font's own glyph and an edited one. Restoring does not
 * remove the item; takeLastVersion does that.
 */
#include "qzovglyphundostore.h"

#include "qzovffcharacter.h"
#include "qzovfffont.h"
#include "qzovoutline.h"
#include "qzovoutlineselection.h"

#include <climits>
#include <iterator>
#include <cstdio>
#include <cstring>

void QZOVGlyphUndoStore::clear()
{
    m_versions.clear();
    m_scratch.clear();
}

void QZOVGlyphUndoStore::removeGlyph(uint32_t key)
{
    m_versions.erase(key);
}

QZOVClipboard *QZOVGlyphUndoStore::newVersion(uint32_t key)
{
    // operator[] creates the list on a key's first snapshot; the lookups below use find, so asking
    // about an unknown key adds nothing.
    std::vector<QZOVClipboard> &list = m_versions[key];
    list.emplace_back();
    return &list.back();
}

QZOVClipboard *QZOVGlyphUndoStore::lastVersion(uint32_t key)
{
    auto it = m_versions.find(key);
    if (it == m_versions.end() || it->second.empty()) {
        m_scratch.clear();
        return &m_scratch;
    }
    return &it->second.back();
}

QZOVClipboard *QZOVGlyphUndoStore::takeLastVersion(uint32_t key)
{
    auto it = m_versions.find(key);
    if (it == m_versions.end() || it->second.empty()) {
        m_scratch.clear();
        return &m_scratch;
    }
    // Copied out before pop_back destroys the element, so the returned pointer refers to the
    // scratch item, which the next take or a failed lookup overwrites.
    m_scratch = it->second.back();
    it->second.pop_back();
    return &m_scratch;
}

int QZOVGlyphUndoStore::versionCount(uint32_t key) const
{
    auto it = m_versions.find(key);
    return it == m_versions.end() ? 0 : int(it->second.size());
}

int64_t QZOVGlyphUndoStore::nextKey(uint32_t key, bool backward) const
{
    if (backward) {
        // lower_bound gives the first key not below the given one, and reversing it starts one
        // element earlier, so key itself is excluded. With versions under 3, 5 and 9, key 5 gives
        // 3 backward and 9 forward. Emptied lists are passed over.
        for (auto it = std::make_reverse_iterator(m_versions.lower_bound(key)); it != m_versions.rend(); ++it)
            if (!it->second.empty())
                return it->first;
        return -1;
    }
    for (auto it = m_versions.upper_bound(key); it != m_versions.end(); ++it)
        if (!it->second.empty())
            return it->first;
    return -1;
}

bool QZOVffCharacter::writeVersion(QZOVGlyphUndoStore *store, const QString &label)
{
    QZOVOutline *o = store ? outline() : nullptr;
    if (!o)
        return false;
    unsigned size = 0;
    // A null buffer asks only for the size, which must also fit the int that setBlock is given
    // below.
    o->writeData(nullptr, &size);
    if (size == 0 || size > unsigned(INT_MAX))
        return false;
    QZOVClipboard *item = store->newVersion(m_gid);
    item->setText(label);
    std::vector<char> block(size);
    unsigned written = size;
    o->writeData(block.data(), &written);
    if (written != size) {
        item->clear();
        return false;
    }
    // The outline goes in as block 0 and the version as block 1; restoreVersion reads them by
    // these positions.
    item->setBlock(block.data(), int(size), o->formatName());
    QZOVffFont *f = font();
    const int32_t version = f ? int32_t(f->glyphVersionCurrent(m_fontIndex, charIndex())) : 1;
    item->setBlock(&version, 4, "version");
    return true;
}

bool QZOVffCharacter::restoreVersion(QZOVGlyphUndoStore *store)
{
    QZOVOutline *o = store ? outline() : nullptr;
    if (!o)
        return false;
    const QZOVClipboard *item = store->lastVersion(m_gid);
    const char *name = item->name(0);
    // Data in another outline format is refused before readData can touch the outline.
    if (!name || std::strcmp(name, o->formatName()) != 0)
        return false;
    // The version block is optional, but one that is there must be whole.
    int32_t version = 1;
    if (item->blockCount() > 1) {
        const char *bytes = nullptr;
        int n = 0;
        item->block(1, &bytes, &n);
        const char *versionName = item->name(1);
        if (!versionName || std::strcmp(versionName, "version") != 0 || n != 4 || !bytes)
            return false;
        std::memcpy(&version, bytes, 4);
    }
    const char *data = nullptr;
    int n = 0;
    item->block(0, &data, &n);
    if (!data || n <= 0)
        return false;
    const int ci = charIndex();
    unsigned size = unsigned(n);
    o->readData(data, &size);
    if (size != unsigned(n))
        return false;
    QZOVffFont *f = font();
    const long original = f ? long(f->glyphVersionOriginal(m_fontIndex, ci)) : 0;
    std::printf("undo_version = %ld, glyphVersionOriginal() = %ld\n", long(version), original);
    std::fflush(stdout);
    // Without a font the outline just read is always stored as an edit, whatever the version says.
    if (f && original == long(version)) {
        // The snapshot is the glyph as the file holds it: take the font's
        // own glyph back, keeping the selection.
        QZOVOutlineSelection selection;
        selection = o->selection(); // assigned: a copy would drop the current index
        revertToOriginal();
        // The outline is fetched again after the revert, and the saved selection is put on that
        // one.
        if (QZOVOutline *reloaded = outline())
            reloaded->setSelection(selection);
    } else {
        setOutline(o);
        storeOutline();
    }
    return true;
}
