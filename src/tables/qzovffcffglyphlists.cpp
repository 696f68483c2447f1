#include "qzovffcffglyphlists.h"

#include "cffbuild.h"
#include "nodepath.h"
#include "qzovclipboard.h"
#include "qzovffcffnodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffuglnode.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"
#include "uglrepository.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int kAccessRead = QZOVffNode::AccessRead;
constexpr int kAccessWrite = QZOVffNode::AccessWrite;
constexpr int kTypeByte = 5, kTypeLong = 13;

const char *const kNumberNames[] = {"hAdv", "left", "bottom", "right", "top"};

const QZOVffCffGlyphTableOps *tableOps = nullptr;

QZOVffValue *keepText(QZOVffNode *node, const char *name, const QString &text, int accessFlags)
{
    if (QZOVffValue *v = node->findValueChild(name)) {
        v->parseText(text);
        node->addChild(v);
        return v;
    }
    return new QZOVffValue(node, text, name, accessFlags);
}

// The FD indices the font has room for: 1 for a name-keyed font.
int fontDictCount(UGLRepository *repository)
{
    const CffTopDict *info = cffFontInfoOfRepository(repository);
    if (!info || !(info->sup.flags & CFF_SUP_CID))
        return 1;
    return int(std::max<long>(info->FDArray.cnt, 1));
}

} // namespace

void cffSetGlyphTableOps(const QZOVffCffGlyphTableOps *ops)
{
    tableOps = ops;
}

const QZOVffCffGlyphTableOps *cffGlyphTableOps()
{
    return tableOps;
}

// ---- glyph lists

QZOVffCffGlyphInfoList::QZOVffCffGlyphInfoList(UGLRepository *repository, bool cid, QZOVffNode *parent,
                                               int accessFlags)
    : QZOVffOTFTabList(parent, "GlyphInfo", accessFlags), m_cid(cid)
{
    // Glyphs are removed, copied and pasted by the table node; without one
    // that offers it, nothing is offered here.
    setEditFlags(tableOps && tableOps->removeGlyphRange ? EditRemove | EditCopy | EditGrow : 0);
    m_columnNames = {"id"};
    if (cid)
        m_columnNames.push_back("iFD");
    m_columnNames.insert(m_columnNames.end(), std::begin(kNumberNames), std::end(kNumberNames));
    setRecord(repository);
}

QZOVffCffT1GlyphInfoList::QZOVffCffT1GlyphInfoList(UGLRepository *repository, QZOVffNode *parent, int accessFlags)
    : QZOVffCffGlyphInfoList(repository, false, parent, accessFlags)
{
}

QZOVffCffCIDGlyphInfoList::QZOVffCffCIDGlyphInfoList(UGLRepository *repository, QZOVffNode *parent,
                                                     int accessFlags)
    : QZOVffCffGlyphInfoList(repository, true, parent, accessFlags)
{
}

QZOVffNode *QZOVffCffGlyphInfoList::table() const
{
    return qobject_cast<QZOVffUGLNode *>(parentNode());
}

void QZOVffCffGlyphInfoList::setRecord(UGLRepository *repository)
{
    m_repository = repository;
    // Advances come from the font's metrics tables.
    if (QZOVffNode *t = table(); t && repository && tableOps && tableOps->attachMetrics)
        tableOps->attachMetrics(t);
    setCount(uglGetGlyphCount(repository));
    createListItems();
}

void QZOVffCffGlyphInfoList::createListItems()
{
    if (!findValueChild("id"))
        new QZOVffValue(this, QString(), "id", kAccessWrite);
    if (m_cid)
        intValueChild("iFD", kTypeByte, kAccessWrite);
    for (const char *name : kNumberNames)
        intValueChild(name, kTypeLong, kAccessRead);
}

bool QZOVffCffGlyphInfoList::loadItem(uint32_t n)
{
    if (n >= uglGetGlyphCount(m_repository))
        return false;
    const char *name = nullptr;
    int fd = 0, advance = 0, box[4] = {0, 0, 0, 0};
    uglGetGlyphInfo(m_repository, int(n), nullptr, nullptr, &name, nullptr, &fd, &advance, &box[0], &box[1], &box[2],
                    &box[3]);
    const int numbers[5] = {advance, box[0], box[1], box[2], box[3]};
    beginChildUpdate();
    keepText(this, "id", QString::fromLatin1(name ? name : ""), kAccessWrite);
    if (m_cid)
        keepIntValue("iFD", kTypeByte, fd, kAccessWrite);
    for (int k = 0; k < 5; ++k)
        keepIntValue(kNumberNames[k], kTypeLong, numbers[k], kAccessRead);
    endChildUpdate();
    return true;
}

int QZOVffCffGlyphInfoList::glyphNamed(const QByteArray &name, int n) const
{
    const int count = int(uglGetGlyphCount(m_repository));
    for (int j = 0; j < count; ++j) {
        const char *other = nullptr;
        if (j == n)
            continue;
        uglGetGlyphInfo(m_repository, j, nullptr, nullptr, &other, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr);
        if (other && name == other)
            return j;
    }
    return -1;
}

namespace {

// "CID" and a decimal number 0 to 65535 without leading zeros, as the
// repository writes a CID's name.
bool isCidName(const QByteArray &name)
{
    static const QRegularExpression form(QStringLiteral("^CID(0|[1-9][0-9]{0,4})$"));
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(name));
    return m.hasMatch() && m.captured(1).toInt() <= 65535;
}

} // namespace

void QZOVffCffGlyphInfoList::storeItem()
{
    const int n = currentIndex();
    if (!m_repository || n < 0 || uint32_t(n) >= uglGetGlyphCount(m_repository))
        return;
    const char *current = nullptr;
    int currentFd = -1;
    uglGetGlyphInfo(m_repository, n, nullptr, nullptr, &current, nullptr, &currentFd, nullptr, nullptr, nullptr,
                    nullptr, nullptr);
    const QByteArray currentName(current ? current : "");
    QZOVffValue *id = findValueChild("id");
    QByteArray name = id ? id->rawData() : currentName;
    // rawData is terminated; the name is the text before the terminator.
    name = QByteArray(name.constData());
    // Two glyphs of one name would make a charset that names one of them
    // twice: the edit is refused and the glyph keeps its name.
    // A CID-keyed glyph's name is its CID; the writer would keep the old
    // CID for a name that carries none and save what the list does not show.
    if (m_cid && id && name != currentName && !name.isEmpty() && !isCidName(name)) {
        postMessage(tr("[ERROR] Node \"%1\" glyph name \"%2\" of a CID-keyed font is not CID0 to CID65535.")
                        .arg(QString::fromLatin1(id->nodePath()), QString::fromLatin1(name)));
        name = currentName;
        id->parseText(QString::fromLatin1(currentName));
    }
    const int other = name != currentName && !name.isEmpty() ? glyphNamed(name, n) : -1;
    if (other >= 0) {
        postMessage(tr("[ERROR] Node \"%1\" glyph name \"%2\" is already used by glyph %3.")
                        .arg(QString::fromLatin1(id->nodePath()), QString::fromLatin1(name))
                        .arg(other));
        name = currentName;
        id->parseText(QString::fromLatin1(currentName));
    }
    int fd = -1;
    if (m_cid) {
        QZOVffValue *fdValue = findValueChild("iFD");
        fd = fdValue ? fdValue->intValue() : -1;
        // The font has only so many font dictionaries; a glyph written with
        // a higher index would silently take the last one.
        const int fds = fontDictCount(m_repository);
        if (fdValue && fd >= fds) {
            postMessage(tr("[ERROR] Node \"%1\" value %2 out of range (%3 - %4).")
                            .arg(QString::fromLatin1(fdValue->nodePath()))
                            .arg(fd)
                            .arg(0)
                            .arg(fds - 1));
            fd = currentFd;
            fdValue->setInt(currentFd);
        }
    }
    // Walking the list stores every item it leaves; an item left as it was
    // gets no name or FD of its own, which would cost a pass over all glyphs
    // each time.
    if (name == currentName && (!m_cid || fd == currentFd))
        return;
    // An emptied name gives the glyph the name its source has.
    uglSetGlyphNameAndFD(m_repository, n, name.isEmpty() ? nullptr : name.constData(), fd);
}

void QZOVffCffGlyphInfoList::setChanged(const QByteArray &path)
{
    const QByteArray last = nodePathLastName(path);
    if (last == "id" || (m_cid && last == "iFD")) {
        // The new value reaches the repository at once.
        storeIfLoaded();
        if (last == "id") {
            if (QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0))
                font->invalidateGlyphNameCache();
            // The encoding list shows glyph names too.
            QZOVffNode *encoding = !m_cid && parentNode() ? parentNode()->child("Encoding") : nullptr;
            if (encoding)
                QZOVffOTFTabList::setChanged(encoding->nodePath());
        }
    }
    QZOVffOTFTabList::setChanged(path);
}

bool QZOVffCffGlyphInfoList::canPasteClipboard(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    if (QZOVffOTFTabList::canPasteClipboard(clip, sel))
        return true;
    // Glyphs copied from a TrueType font's glyph list.
    static const QRegularExpression glyfList(QStringLiteral("glyf/List$"));
    return clip && !clip->isEmpty() && !isReadOnly()
           && QString::fromLatin1(clip->lastName()).contains(glyfList);
}

bool QZOVffCffGlyphInfoList::removeRange(uint32_t first, uint32_t last)
{
    if (QZOVffNode *t = table(); t && tableOps && tableOps->removeGlyphRange)
        tableOps->removeGlyphRange(t, int(first), int(last));
    return true;
}

bool QZOVffCffGlyphInfoList::copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last)
{
    if (QZOVffNode *t = table(); t && tableOps && tableOps->copyGlyphRange)
        tableOps->copyGlyphRange(t, clip, int(first), int(last));
    return true;
}

bool QZOVffCffGlyphInfoList::pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    if (QZOVffNode *t = table(); t && tableOps && tableOps->pasteGlyphs)
        tableOps->pasteGlyphs(t, clip, sel);
    return true;
}

bool QZOVffCffGlyphInfoList::createItem()
{
    if (QZOVffNode *t = table(); t && tableOps && tableOps->createGlyph)
        tableOps->createGlyph(t);
    return true;
}

void QZOVffCffGlyphInfoList::fixup(int mode)
{
    if (QZOVffNode *t = table(); t && tableOps && tableOps->fixupGlyphs)
        tableOps->fixupGlyphs(t, mode);
    if (mode > 0)
        setCount(uglGetGlyphCount(m_repository));
    QZOVffOTFTabList::fixup(mode);
}

// ---- encoding

QZOVffCffEncodingList::QZOVffCffEncodingList(UGLRepository *repository, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "Encoding", accessFlags)
{
    // The encoding follows the glyphs and their names.
    setEditFlags(0);
    m_columnNames = {"id"};
    setRecord(repository);
}

void QZOVffCffEncodingList::setRecord(UGLRepository *repository)
{
    m_repository = repository;
    setCount(repository ? 256 : 0);
    createListItems();
}

void QZOVffCffEncodingList::createListItems()
{
    if (!findValueChild("id"))
        new QZOVffValue(this, QString(), "id", kAccessRead);
}

bool QZOVffCffEncodingList::loadItem(uint32_t n)
{
    const int32_t *codes = uglGetCodeTable(m_repository);
    if (!m_repository || !codes || n >= 256)
        return false;
    const char *name = ".notdef";
    if (codes[n] != -1)
        uglGetGlyphInfo(m_repository, codes[n], nullptr, nullptr, &name, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr);
    beginChildUpdate();
    keepText(this, "id", QString::fromLatin1(name ? name : ""), kAccessRead);
    endChildUpdate();
    return true;
}

void QZOVffCffEncodingList::storeItem()
{
}
