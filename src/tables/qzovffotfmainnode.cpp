/*
 * Presents a font as a tree: a directory header node, a list of the directory records, then a node
 * for each table, with its class chosen by tag. setSfntFont() installs a font and drops what was
 * derived from the former one, and loadChildren() then builds or reuses the children from the
 * font's directory. Edits run the other way: pasting or removing a table changes the directory
 * first, fixup() with a positive mode recomputes checksums and offsets, and setChanged() with this
 * node's own path has the children reloaded. The header and list nodes read the same directory and
 * pass text dumps up to the font node.
 */
#include "qzovffotfmainnode.h"

#include "sfntcause.h"

#include "nodepath.h"
#include "qzovclipboard.h"
#include "qzovffbasenodes.h"
#include "qzovffcmapnodes.h"
#include "qzovffcolrnodes.h"
#include "qzovffebdtnodes.h"
#include "qzovffgaspnodes.h"
#include "qzovffgdefnodes.h"
#include "qzovffheadnodes.h"
#include "qzovffkernnodes.h"
#include "qzovfflayouttablenode.h"
#include "qzovffmetricsnodes.h"
#include "qzovffnamenodes.h"
#include "qzovffotf.h"
#include "qzovffos2nodes.h"
#include "qzovffotftabnode.h"
#include "qzovffpostnode.h"
#include "qzovffuglnode.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"
#include "readtable.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "ttdump.h"
#include "zovalloc.h"

#include <QFile>
#include <cstdio>
#include <cstring>

QZOVffOTFMainNode::QZOVffOTFMainNode(SfntFont *font, QZOVffNode *parent, const char *name, int accessFlags)
    : QZOVffNode(parent, name, accessFlags)
{
    // The font has to be in place before ensureLoaded(), because loading the children reads
    // m_font.
    setSfntFont(font);
    // The table nodes are there from the start, for everyone who asks a child
    // by name, but nothing is decoded: the glyph name and Unicode caches are
    // built by their first lookup, so a font nobody asks for names decodes
    // neither its names nor its 'cmap'.
    ensureLoaded();
}

// Only the two lookup caches are released here; the SfntFont itself is left to whoever supplied
// it.
QZOVffOTFMainNode::~QZOVffOTFMainNode()
{
    freeGlyphNameCache();
    freeUnicodeCache();
}

// Swaps the font and resets all that depends on it: children, outline flags, names and codes. The
// former font is not freed, and a null font is accepted, leaving the node without directory
// children at the next load.
void QZOVffOTFMainNode::setSfntFont(SfntFont *font)
{
    m_font = font;
    markUnloaded();
    clearOutlineFlags();
    // Names and codes of the bytes read before are no longer the font's.
    invalidateCaches();
}

QZOVffOTF *QZOVffOTFMainNode::fontFile() const
{
    // The cast gives null when the file node is of another class, so callers have to test the
    // result.
    return qobject_cast<QZOVffOTF *>(fileNode());
}

// Returns 0 on success. *entry is cleared first, so on either error the caller finds null there
// and not a leftover pointer.
uint16_t QZOVffOTFMainNode::findTable(uint32_t tag, SfntTableEntry **entry)
{
    *entry = nullptr;
    if (!m_font)
        return SFNT_INVALID;
    SfntTableEntry *e = nullptr;
    if (!SfntFindTable(m_font, tag, &e))
        return SFNT_TABLE_NOT_FOUND;
    *entry = e;
    return 0;
}

uint16_t QZOVffOTFMainNode::addTable(const SfntTableEntry *entry)
{
    if (!m_font)
        return SFNT_INVALID;
    return SfntAddTable(m_font, entry);
}

// Does nothing without a font and reports no result, unlike addTable(), which returns SFNT_INVALID
// in that case.
void QZOVffOTFMainNode::removeTable(uint32_t tag)
{
    if (m_font)
        SfntRemoveTable(m_font, tag);
}

// Lays the tables out in the order of the directory entries and refreshes each checksum from the
// table's bytes. It has to run after tables were added, removed or resized, since one changed
// length moves the offsets of all later tables.
void QZOVffOTFMainNode::updateDirectory()
{
    if (!m_font || !m_font->directory || !m_font->directory->entries)
        return;
    SfntDirectory *d = m_font->directory;
    // The data begins after the 12-byte header and one 16-byte record per table: with two tables
    // that is 12 + 32 = 44.
    uint64_t offset = 12 + 16 * uint64_t(d->numTables);
    for (unsigned i = 0; i < d->numTables; ++i) {
        SfntTableEntry &e = d->entries[i];
        e.checkSum = SfntTableChecksum(e.data, e.length);
        e.offset = uint32_t(offset);
        // Tables start on 4-byte boundaries, so a length of 10 moves the offset from 44 to 56
        // while e.length remains 10. The sum is done in 64 bits because adding 3 to a length close
        // to the 32-bit limit would wrap to a small number.
        offset += (uint64_t(e.length) + 3) & ~uint64_t(3);
    }
}

// Works out the outline kind on first use and keeps it. Zero means "not known yet", which is why a
// font with neither outline table gets 0x80000000 and not 0: the answer is then remembered as
// well. A 'CFF ' node with target type 4 gives 2 and type 5 gives 6; otherwise a 'glyf' node gives
// 1.
uint32_t QZOVffOTFMainNode::outlineFlags()
{
    if (!m_outlineFlags) {
        ensureLoaded();
        // Node names keep the tag's trailing space, so "CFF" without it would not match. A missing
        // node casts to null and leads to the 'glyf' test.
        auto *cff = qobject_cast<QZOVffUGLNode *>(child("CFF "));
        const int target = cff ? cff->targetType() : 0;
        if (target == 4 || target == 5)
            m_outlineFlags = target == 5 ? 6u : 2u;
        else
            m_outlineFlags = child("glyf") ? 1u : 0x80000000u;
    }
    return m_outlineFlags;
}

int QZOVffOTFMainNode::numGlyphs()
{
    // The count comes from the 'maxp' node and not from the table bytes, so it follows the value
    // held in the tree.
    return intValue("maxp/Struct/numGlyphs");
}

// Makes the node for one directory entry, or lists the present one again so that a reload keeps
// the node object. Called by loadChildren() between beginChildUpdate() and endChildUpdate().
void QZOVffOTFMainNode::addTableNode(const SfntTableEntry &entry)
{
    // The byte array has to stay alive for the whole method, since name points into its buffer.
    const QByteArray nodeName = tableNodeName(entry.tag);
    const char *name = nodeName.constData();
    if (QZOVffNode *existing = child(name)) {
        addChild(existing);
        return;
    }
    // Tags are the four characters read as a big-endian number: 'cvt ' is 63 76 74 20 in hex, with
    // the space as its last byte. The new nodes are not stored here; each is attached through the
    // parent passed to its constructor. Classes that serve two tags also receive the name, which
    // tells them which table they stand for.
    switch (entry.tag) {
    case 0x43464620: // 'CFF '
    case 0x676C7966: // 'glyf'
        new QZOVffUGLNode(this, name, 0);
        break;
    case 0x6C6F6361: // 'loca'
        new QZOVffUGLLocaNode(this, 0);
        break;
    case 0x68656164: // 'head'
        new QZOVffHeadNode(this, 0);
        break;
    case 0x68686561: // 'hhea'
        new QZOVffHheaNode(this, 0);
        break;
    case 0x6D617870: // 'maxp'
        new QZOVffMaxpNode(this, 0);
        break;
    case 0x636D6170: // 'cmap'
        new QZOVffCmapNode(this, 0);
        break;
    case 0x706F7374: // 'post'
        new QZOVffPostNode(this, 0);
        break;
    case 0x4F532F32: // 'OS/2'
        new QZOVffOS2Node(this, 0);
        break;
    case 0x50434C54: // 'PCLT'
        new QZOVffPCLTNode(this, 0);
        break;
    case 0x6E616D65: // 'name'
        new QZOVffNamingNode(this, 0);
        break;
    case 0x686D7478: // 'hmtx'
        new QZOVffHmtxNode(this, 0);
        break;
    case 0x76686561: // 'vhea'
        new QZOVffVheaNode(this, 0);
        break;
    case 0x766D7478: // 'vmtx'
        new QZOVffVmtxNode(this, 0);
        break;
    case 0x564F5247: // 'VORG'
        new QZOVffVORGNode(this, 0);
        break;
    case 0x6B65726E: // 'kern'
        new QZOVffKernNode(this, 0);
        break;
    case 0x67617370: // 'gasp'
        new QZOVffGaspNode(this, 0);
        break;
    case 0x63767420: // 'cvt '
        new QZOVffCvtNode(this, 0);
        break;
    case 0x6670676D: // 'fpgm'
    case 0x70726570: // 'prep'
        new QZOVffProgramNode(this, name, 0);
        break;
    case 0x47444546: // 'GDEF'
        new QZOVffGDEFNode(this, 0);
        break;
    case 0x47535542: // 'GSUB'
    case 0x47504F53: // 'GPOS'
        new QZOVffLayoutTableNode(this, name, 0);
        break;
    case 0x42415345: // 'BASE'
        new QZOVffBASENode(this, 0);
        break;
    case 0x434F4C52: // 'COLR'
        new QZOVffCOLR2Node(this, 0);
        break;
    case 0x4350414C: // 'CPAL'
        new QZOVffCPAL2Node(this, 0);
        break;
    case 0x45424C43: // 'EBLC'
    case 0x626C6F63: // 'bloc'
        new QZOVffEBLCNode(this, name, 0);
        break;
    case 0x45424454: // 'EBDT'
    case 0x62646174: // 'bdat'
        new QZOVffEBDTNode(this, name, 0);
        break;
    default:
        // Every table without a node class of its own keeps its raw bytes.
        new QZOVffOTFExtTable(this, name, entry.tag, 0);
        break;
    }
}

// Lists the header, then the records, then the tables in directory order. Without a font the
// update is still opened and closed, which leaves no children listed.
void QZOVffOTFMainNode::loadChildren()
{
    beginChildUpdate();
    if (m_font && m_font->directory) {
        SfntDirectory *d = m_font->directory;
        // A header node from an earlier load is given the current directory before it is listed
        // again, because its old pointer may belong to a font that has been replaced. The record
        // list below is treated the same way.
        if (auto *h = QZOVff::find<QZOVffOTFDirHeader>(this, "TDHeader")) {
            h->setDirectory(d);
            addChild(h);
        } else {
            new QZOVffOTFDirHeader(d, this, 1);
        }
        if (auto *l = QZOVff::find<QZOVffOTFTDList>(this, "TDEntry")) {
            l->setSfntFont(m_font);
            addChild(l);
        } else {
            new QZOVffOTFTDList(m_font, this, 1);
        }
        // The entry array is tested along with the count, so a directory without entries yields
        // just the header and the list.
        for (unsigned i = 0; d->entries && i < d->numTables; ++i)
            addTableNode(d->entries[i]);
    }
    endChildUpdate();
}

// Accepts a block only if the parent of its last name is this font. Both paths are normalized
// before comparing, so differences that normalizedFontPath() removes do not matter.
bool QZOVffOTFMainNode::canPasteClipboard(QZOVClipboard *clip, const QZOVffSelection &)
{
    if (!clip || clip->isEmpty() || isReadOnly())
        return false;
    const char *last = clip->lastName();
    QByteArray parent = nodePathParent(QByteArray(last ? last : ""), true);
    return QZOVffOTF::normalizedFontPath(parent) == QZOVffOTF::normalizedFontPath(nodePath());
}

void QZOVffOTFMainNode::dumpText(const QString &fileName)
{
    const QByteArray local = QFile::encodeName(fileName);
    // Starting from an error code makes a node without a font report a failure instead of silently
    // writing nothing.
    uint16_t rc = SFNT_INVALID;
    // An earlier operation's cause must not turn up in this message; it is cleared again at the
    // end for the same reason.
    SfntClearCause();
    if (m_font) {
        // The directory dump runs only if the header dump returned 0, so rc holds the first
        // failure.
        rc = ttdumpHeader(m_font, local.constData());
        if (rc == 0)
            rc = ttdumpDirectory(m_font, local.constData());
    }
    // The file is the caller's, often a temporary one: the cause tells what
    // failed.
    if (rc)
        postMessage(tr("[ERROR] Node \"%1\" : ttdump() of the table directory failed with error code %2: %3")
                        .arg(QString::fromLatin1(nodePath()))
                        .arg(rc)
                        .arg(QString::fromLatin1(ttdumpStatusText(rc))),
                    true);
    SfntClearCause();
}

// Writes one line per glyph, in glyph order, to the file named by argument. "n2g" gives lines such
// as "3; A"; "cha" gives four fields between a heading and an end line. Any other format, or a
// null argument, returns false before a file is touched.
bool QZOVffOTFMainNode::writeFormat(const char *argument, const char *format)
{
    const bool cha = format && strcmp(format, "cha") == 0;
    if (!argument || !format || (!cha && strcmp(format, "n2g") != 0))
        return false;
    // Every line ends in a single line feed. The text goes beside the old
    // file and then takes its place, so a failed write leaves that file.
    QByteArray text;
    if (cha)
        text += "Version 002.000\nStarttable\nGlyInd;UNINum;PSName;ANNum\n";
    const int n = numGlyphs();
    char number[32];
    for (int i = 0; i < n; ++i) {
        const int32_t u = unicodeOfGlyph(i);
        const char *name = glyphName(i);
        text += QByteArray::number(i);
        if (!cha) {
            text += "; ";
            text += name;
            text += '\n';
            continue;
        }
        text += ';';
        // Glyph 3 named A with code 0x41 becomes "3;x0041;A;65". A glyph without a positive code
        // keeps its separators with the field left empty, so the columns stay in place.
        if (u > 0) {
            snprintf(number, sizeof number, "x%04x", unsigned(u));
            text += number;
        }
        text += ';';
        text += name;
        text += ';';
        // The last field is filled only for codes 1 to 255: code 0x20AC gives "x20ac" in the
        // second field and nothing here.
        if (u >= 1 && u <= 255)
            text += QByteArray::number(u);
        text += '\n';
    }
    if (cha)
        text += "Endtable\n";
    return replace_file_with(argument, text.constData(), size_t(text.size())) == 0;
}

// A change of this node itself outdates the children and both caches, while a change below
// "cmap/List" outdates only the character codes. Every path is then passed on to the base class.
void QZOVffOTFMainNode::setChanged(const QByteArray &path)
{
    if (path == nodePath()) {
        markUnloaded();
        invalidateCaches();
    } else if (path.contains("cmap/List")) {
        invalidateUnicodeCache();
    }
    QZOVffNode::setChanged(path);
}

// Table nodes are removed through the font's directory; other children are left to the base class.
// The directory is brought up to date by fixup() before setChanged() announces the change and
// marks this node for reloading.
bool QZOVffOTFMainNode::removeChild(const QByteArray &childPath, int fixupMode, bool notify)
{
    QByteArray last = nodePathLastName(childPath);
    auto *table = qobject_cast<QZOVffOTFTabNode *>(child(last.constData()));
    if (!table)
        return QZOVffNode::removeChild(childPath, fixupMode, notify);
    removeTable(table->tag());
    fixup(fixupMode);
    if (notify && fixupMode > 0)
        setChanged(nodePath());
    return true;
}

// Replaces or adds the table named by the last clipboard block, using a private copy of its bytes.
// Everything that can be checked is checked before the old table is removed.
bool QZOVffOTFMainNode::pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &)
{
    if (!clip)
        return false;
    const char *blockName = clip->lastName();
    const QByteArray name = QByteArray(blockName ? blockName : "");
    const QByteArray tableName = nodePathLastName(name);
    auto *target = qobject_cast<QZOVffOTFTabNode *>(child(tableName.constData()));
    bool isTable = false;
    const uint32_t tag = QZOVffOTF::tagOfTablePath(name, &isTable);
    const char *data = nullptr;
    int size = 0;
    clip->lastBlock(&data, &size);
    if (!isTable || size < 0 || (size > 0 && !data))
        return false;
    // The buffer is rounded up to a multiple of 4, so 10 bytes get 12, while entry.length keeps
    // 10. zovmalloc() takes an int: a size of 0x7FFFFFFD would round to 0x80000000, which does not
    // fit, and is reported as lack of memory.
    const uint64_t padded = (uint64_t(size) + 3) & ~uint64_t(3);
    auto *copy = static_cast<uint8_t *>(padded <= 0x7FFFFFFF ? zovmalloc(int(padded)) : nullptr);
    if (!copy) {
        postMessage(tr("[ERROR] Not enough memory to paste clipboard data \"%1\".").arg(QString::fromLatin1(name)),
                    true);
        return false;
    }
    if (size)
        memcpy(copy, data, size_t(size));
    // The old table goes first so that the directory does not end up with two entries for one tag.
    removeTable(tag);
    SfntTableEntry entry{};
    entry.data = copy;
    entry.tag = tag;
    entry.length = uint32_t(size);
    uint16_t rc = addTable(&entry);
    if (rc) {
        postMessage(tr("[ERROR] SfntAddTable() failed with error code %1.").arg(rc), true);
        // The copy is freed here only when adding failed; after success the font's entry refers to
        // it.
        free(copy);
        return false;
    }
    // An existing node may still hold the record of the table just replaced, so it has to let go
    // of it.
    if (target)
        target->dropRecord();
    return true;
}

void QZOVffOTFMainNode::fixup(int mode)
{
    // Offsets and checksums are renewed before the base class continues, and only for a positive
    // mode.
    if (mode > 0)
        updateDirectory();
    QZOVffNode::fixup(mode);
}

QZOVffOTFDirHeader::QZOVffOTFDirHeader(SfntDirectory *dir, QZOVffNode *parent, int accessFlags)
    : QZOVffStruct(parent, "TDHeader", accessFlags), m_dir(dir)
{
}

// Marking the node unloaded makes the next access read its five values from the new directory.
void QZOVffOTFDirHeader::setDirectory(SfntDirectory *dir)
{
    m_dir = dir;
    markUnloaded();
}

void QZOVffOTFDirHeader::loadChildren()
{
    beginChildUpdate();
    if (m_dir) {
        addIntValue("version", 15, int(m_dir->sfntVersion), true, 1);
        addIntValue("numTables", 10, m_dir->numTables, false, 1);
        addIntValue("searchRange", 10, m_dir->searchRange, false, 1);
        addIntValue("entrySelector", 10, m_dir->entrySelector, false, 1);
        addIntValue("rangeShift", 10, m_dir->rangeShift, false, 1);
    }
    endChildUpdate();
}

void QZOVffOTFDirHeader::dumpText(const QString &fileName)
{
    // The parent's dump covers header and records together, so this node has no dump of its own.
    if (QZOVffNode *p = parentNode())
        p->dumpText(fileName);
}

QZOVffOTFTDList::QZOVffOTFTDList(SfntFont *font, QZOVffNode *parent, int accessFlags)
    : QZOVffList(parent, "TDEntry", accessFlags), m_font(nullptr)
{
    m_columnNames = {"tag", "checkSum", "offset", "length"};
    setSfntFont(font);
}

// The item count follows the directory and is 0 if the font, its directory or its entry array is
// missing.
void QZOVffOTFTDList::setSfntFont(SfntFont *font)
{
    m_font = font;
    const bool has = font && font->directory && font->directory->entries;
    setCount(has ? font->directory->numTables : 0);
    createListItems();
}

// Deliberately empty: no node is made per record, as loadItem() fills the same four values for
// whichever item is asked for.
void QZOVffOTFTDList::createListItems()
{
}

// Shows record n, counted from 0, and returns false without touching the values if n is out of
// range or there is no directory.
bool QZOVffOTFTDList::loadItem(uint32_t n)
{
    if (!m_font || !m_font->directory || !m_font->directory->entries || n >= m_font->directory->numTables)
        return false;
    const SfntTableEntry &e = m_font->directory->entries[n];
    // The four values are built once and refreshed for every item.
    beginChildUpdate();
    const struct {
        const char *name;
        int type;
        bool hex;
        uint32_t value;
    } fields[] = {{"tag", 14, false, e.tag},
                  {"checkSum", 17, true, e.checkSum},
                  {"offset", 17, false, e.offset},
                  {"length", 17, false, e.length}};
    for (const auto &f : fields) {
        if (QZOVffValue *v = findValueChild(f.name)) {
            // The cast to int keeps the 32 bits, so a checksum of 0xFFFFFFFF is held as -1.
            v->setInt(int(f.value));
            addChild(v);
        } else {
            new QZOVffValue(this, f.type, int(f.value), f.hex, f.name, 1);
        }
    }
    endChildUpdate();
    return true;
}

void QZOVffOTFTDList::dumpText(const QString &fileName)
{
    if (QZOVffNode *p = parentNode())
        p->dumpText(fileName);
}
