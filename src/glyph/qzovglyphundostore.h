#pragma once
// Snapshots of glyph outlines kept per glyph id, oldest first: the undo and
// redo stores of the glyph editor. A snapshot is a clipboard item with the
// outline's data block, named by its format, and a 4-byte "version" block.
#include "qzovclipboard.h"

#include <cstdint>
#include <map>
#include <vector>

class QZOVGlyphUndoStore
{
public:
    void clear();
    void removeGlyph(uint32_t key);
    // The pointers handed out stay valid until the store changes next.
    QZOVClipboard *newVersion(uint32_t key);
    // The newest version, or an empty scratch item when the key has none.
    QZOVClipboard *lastVersion(uint32_t key);
    // The newest version moved into the scratch item; an empty one when the
    // key has none.
    QZOVClipboard *takeLastVersion(uint32_t key);
    int versionCount(uint32_t key) const;
    // The nearest key below (backward) or above key that holds a version;
    // -1 without one.
    int64_t nextKey(uint32_t key, bool backward) const;

private:
    // A key stays once used, also with no version left.
    std::map<uint32_t, std::vector<QZOVClipboard>> m_versions;
    QZOVClipboard m_scratch;
};
