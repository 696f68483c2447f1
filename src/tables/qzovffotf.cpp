#include "qzovffotf.h"
#include "qzovffxnode.h"

#include "nodepath.h"
#include "qzovautohintsettings.h"
#include "qzovfilehelpers.h"
#include "qzovfilesettings.h"
#include "qzovsettings.h"
#include "qzovffotfmainnode.h"
#include "qzovffuglnode.h"
#include "qzovffotftabnode.h"
#include "qzovffheadnodes.h"
#include "qzovffttcnodes.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"
#include "sfntcause.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "ttcfile.h"
#include "uglrepository.h"
#include "zovalloc.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

QZOVffOTF::QZOVffOTF(const QString &path, int accessFlags) : QZOVffFile(path, accessFlags)
{
    // Table nodes find their font only inside a font file, so the lookup is
    // registered by the first one, before its tables are read.
    setTableDirectoryLookup([](QZOVffNode *node) -> QZOVffTableDirectory * { return fontNodeOf(node, 0); });
    readFile();
}

QZOVffOTF::~QZOVffOTF()
{
    detachCharacterLayout();
    QZOVffOTF::unloadChildren();
    delete m_deferred;
}

// Whatever its name, a file that begins with the collection tag is read as one.
static bool startsAsCollection(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArrayLiteral("ttcf");
}

// A font whose only outlines are in 'CFF2', which nothing here reads, opens
// with glyphs that show no outline: said once, at open.
static void warnOfUnreadOutlines(SfntFont *font, const QString &which)
{
    SfntTableEntry *entry = nullptr;
    if (!font || !SfntFindTable(font, SfntStringToTag("CFF2"), &entry)
        || SfntFindTable(font, SfntStringToTag("CFF "), &entry) || SfntFindTable(font, SfntStringToTag("glyf"), &entry))
        return;
    postMessage(QZOVffOTF::tr("[WARNING] %1 has its outlines in a 'CFF2' table, whose outlines are not read: its "
                              "glyphs show no outline.")
                    .arg(which),
                true);
}

uint16_t QZOVffOTF::readFile()
{
    closeFont();
    const int kind = fileKindOf(filePath());
    uint16_t rc = 0;
    if (kind == FK_TTC || (isSfntKind(kind) && startsAsCollection(filePath()))) {
        SfntClearCause();
        rc = TTCRead(&m_ttc, localFilePath().constData());
        if (rc == 0)
            rc = TTCUnShare(m_ttc);
        if (rc) {
            postMessage(tr("[ERROR] TTCRead() or TTCUnShare() failed with error code %1.").arg(rc), true);
            postCause();
            postMessage(tr("[ERROR] Failed to read TTC font file \"%1\".").arg(filePath()), true);
            // Members that still share a block must not be edited one by one.
            TTCFreeFonts(m_ttc);
            TTCClose(&m_ttc);
        } else {
            for (int n = 0; n < memberCount(); ++n)
                warnOfUnreadOutlines(m_ttc->header->fonts[n], tr("Font %1 of \"%2\"").arg(n + 1).arg(fileName()));
        }
    } else if (isSfntKind(kind)) {
        SfntClearCause();
        rc = SfntRead(&m_sfnt, localFilePath().constData());
        if (rc) {
            postMessage(tr("[ERROR] SfntRead() failed with error code %1.").arg(rc), true);
            postCause();
            postMessage(tr("[ERROR] Failed to read sfnt font file \"%1\".").arg(filePath()), true);
        } else {
            warnOfUnreadOutlines(m_sfnt, QStringLiteral("\"%1\"").arg(fileName()));
        }
    } else {
        rc = SFNT_INVALID;
    }
    markUnloaded();
    clearChanged();
    setFileKind(kind);
    applyFileSettings();
    m_glyphStamp = (long long)time(nullptr);
    return rc;
}

void QZOVffOTF::closeFont()
{
    SfntClose(&m_sfnt);
    TTCFreeFonts(m_ttc);
    TTCClose(&m_ttc);
}

int QZOVffOTF::memberCount() const
{
    if (m_ttc)
        return m_ttc->header ? int(std::min(m_ttc->header->numFonts, TTC_MAX_FONTS)) : 0;
    return m_sfnt ? 1 : 0;
}

QZOVffOTFMainNode *QZOVffOTF::fontNode(int n)
{
    if (m_ttc) {
        if (n < 0 || n >= memberCount())
            return nullptr;
        return qobject_cast<QZOVffOTFMainNode *>(findNode(QByteArray("/TTC/OTF") + QByteArray::number(n + 1)));
    }
    if (n != 0)
        return nullptr;
    return qobject_cast<QZOVffOTFMainNode *>(findNode("/OTF"));
}

void QZOVffOTF::loadChildren()
{
    beginChildUpdate();
    if (m_sfnt) {
        if (auto *main = QZOVff::find<QZOVffOTFMainNode>(this, "OTF")) {
            main->setSfntFont(m_sfnt);
            addChild(main);
        } else {
            new QZOVffOTFMainNode(m_sfnt, this, "OTF", 0);
        }
    } else if (m_ttc) {
        if (auto *main = QZOVff::find<QZOVffTTCMainNode>(this, "TTC")) {
            main->setCollection(m_ttc);
            addChild(main);
        } else {
            new QZOVffTTCMainNode(m_ttc, this, 0);
        }
    }
    endChildUpdate();
}

void QZOVffOTF::unloadChildren()
{
    QZOVffNode::unloadChildren();
    closeFont();
}

bool QZOVffOTF::exportFormat(const char *argument, const char *format)
{
    if (!argument || !format || strcmp(format, "cha") != 0)
        return false;
    return attachCharacterLayout(QFile::decodeName(argument));
}

void QZOVffOTF::detachCharacterLayout()
{
    chatab_free(&m_layout);
    m_layoutGlyphColumn = m_layoutUnicodeColumn = m_layoutNameColumn = -1;
    emit attachmentChanged("CHA");
}

bool QZOVffOTF::attachCharacterLayout(const QString &path)
{
    detachCharacterLayout();
    const QByteArray local = QFile::encodeName(path);
    const bool read = chatab_read(local.constData(), &m_layout) == 0;
    if (read) {
        m_layoutGlyphColumn = chatab_column_id(&m_layout, "GlyInd");
        m_layoutUnicodeColumn = chatab_column_id(&m_layout, "UNINum");
        m_layoutNameColumn = chatab_column_id(&m_layout, "PSName");
        if (m_layoutGlyphColumn <= 0)
            postMessage(tr("[WARNING] Missing key \"GlyInd\" in character layout file \"%1\"").arg(path), true);
        if (m_layoutNameColumn <= 0)
            postMessage(tr("[WARNING] Missing key \"PSName\" in character layout file \"%1\"").arg(path), true);
    } else {
        // A layout that did not read whole is none at all.
        chatab_free(&m_layout);
    }
    emit attachmentChanged("CHA");
    return read;
}

bool QZOVffOTF::writeFormat(const char *argument, const char *format)
{
    QZOVffOTFMainNode *font = fontNode(0);
    return font ? font->writeFormat(argument, format) : false;
}

void QZOVffOTF::setChanged(const QByteArray &path)
{
    if (m_deferred) {
        const QByteArray last = nodePathLastName(path);
        if (last == "glyf" || last == "CFF ") {
            m_deferred->insert(path.toStdString());
            return;
        }
    }
    QZOVffFile::setChanged(path);
}

void QZOVffOTF::flushDeferredChanges()
{
    if (!m_deferred)
        return;
    std::set<std::string> *paths = m_deferred;
    m_deferred = nullptr;
    for (const std::string &p : *paths)
        QZOVffFile::setChanged(QByteArray::fromStdString(p));
    delete paths;
}

void QZOVffOTF::setFilePath(const QString &path)
{
    QZOVffFile::setFilePath(path);
    char **handlePath = m_sfnt ? &m_sfnt->path : m_ttc ? &m_ttc->path : nullptr;
    if (!handlePath)
        return;
    free(*handlePath);
    *handlePath = nullptr;
    if (path.isEmpty())
        return;
    const QByteArray local = localFilePath();
    auto *copy = static_cast<char *>(zovmalloc(int(local.size()) + 1));
    if (!copy) {
        postMessage(tr("[ERROR] Not enough memory for new file name."), true);
        QZOVffFile::setFilePath(QString());
        return;
    }
    memcpy(copy, local.constData(), size_t(local.size()) + 1);
    *handlePath = copy;
}

void QZOVffOTF::applyFileSettings()
{
    clearAttributes();
    QZOVFileSettings file;
    QZOVSettings::exchange(QStringLiteral("/file"), file, false);
    if (file.flags() & 1)
        addAttribute("cff_subrize");
    QZOVAutohintSettings autohint(1000.0);
    QZOVSettings::exchange(QStringLiteral("/tool/gedt/func"), autohint, false);
    if (autohint.flags() & 0x10)
        addAttribute("uglautohint");
}

// The table node of that name when it holds a converted record, else null.
static QZOVffOTFTabNode *convertedTable(QZOVffOTFMainNode *font, const char *name)
{
    auto *table = font ? qobject_cast<QZOVffOTFTabNode *>(font->child(name)) : nullptr;
    return table && table->record() ? table : nullptr;
}

void QZOVffOTF::stampModifiedDates()
{
    const uint32_t now = unixToLongDateTime(uint32_t(QDateTime::currentSecsSinceEpoch()));
    m_saveStamp = now;
    const int count = memberCount();
    for (int n = 0; n < count; ++n) {
        QZOVffOTFMainNode *font = fontNode(n);
        if (!font || font->modifiedEdited())
            continue;
        // A 'head' that no node shows is not converted for the date: the
        // writer puts the stamp into its bytes (takeInfo).
        if (!convertedTable(font, "head"))
            continue;
        font->setIntValue("head/Struct/modified", int(now), true);
        font->setModifiedEdited(false);
    }
}

void QZOVffOTF::autohintOnSave()
{
    // The autohinter of a rebuilt glyph works with the autohinting page's
    // parameters, at its own 15000 units.
    QZOVAutohintSettings settings(1000.0);
    QZOVSettings::exchange(QStringLiteral("/tool/gedt/func"), settings, false);
    const bool all = hasAttribute("uglautohint");
    for (int n = 0; n < memberCount(); ++n) {
        QZOVffNode *table = outlineTableNodeOf(fontNode(n));
        if (!table || (!all && !table->isChanged()))
            continue;
        if (UGLRepository *r = glyphRepositoryOf(fontNode(n)))
            uglSetAutohintParams(r, 15000.0, settings.flags(), settings.stemTolerance(), settings.stemLength(),
                                 settings.bodySize());
    }
    // Glyph data is rebuilt on save only with the glyph data builder, which
    // the "uglautohint" attribute asks for.
    if (!all)
        return;
    const int count = memberCount();
    for (int n = 0; n < count; ++n)
        if (QZOVffNode *table = outlineTableNodeOf(fontNode(n)))
            table->markNew();
}

// A glyph said to be saved empty is, also when nothing was edited: the
// damaged 'loca' would otherwise be written back as read.
void QZOVffOTF::rewriteDamagedGlyf()
{
    for (int n = 0; n < memberCount(); ++n) {
        QZOVffOTFMainNode *font = fontNode(n);
        auto *table = font ? qobject_cast<QZOVffUGLNode *>(font->child("glyf")) : nullptr;
        if (QZOVffUGLNode::hasDamagedEntries(table))
            table->markNew();
    }
}

void QZOVffOTF::autohintGlyphs(int n, int glyph)
{
    if (glyph == -1) {
        applyFileSettings();
        if (!hasAttribute("uglautohint"))
            return;
    } else if (!(glyphFlags(n, glyph) & 0x4)) {
        return;
    }
    UGLRepository *r = glyphRepositoryOf(fontNode(n));
    if (!r)
        return;
    QZOVAutohintSettings settings(1000.0);
    QZOVSettings::exchange(QStringLiteral("/tool/gedt/func"), settings, false);
    uglSetAutohintParameters(r, 15000.0, settings.flags(), settings.stemTolerance(), settings.stemLength(),
                             settings.bodySize());
    // The autohinter anchors its lines to these heights, which the
    // evaluation keeps in the repository.
    int codes[QZOVAutohintSettings::ReferenceCount], glyphs[QZOVAutohintSettings::ReferenceCount];
    for (int k = 0; k < QZOVAutohintSettings::ReferenceCount; ++k) {
        codes[k] = settings.referenceCodes()[k];
        glyphs[k] = settings.referenceGlyphs()[k];
    }
    float values[11];
    autohintingGuidelines(n, 15000, 0, codes, glyphs, values);
}

bool QZOVffOTF::instructionMaxima(QZOVffOTFMainNode *font, int32_t maxima[25], int32_t sources[25])
{
    maxp_stats_reset(maxima, sources);
    if (!font)
        return true;
    QZOVffOTF *file = fileOf(font);
    UGLRepository *r = glyphRepositoryOf(font);
    // A variable font keeps its glyphs (uglOptionFlags): no autohinting.
    SfntTableEntry *variations = nullptr;
    const bool autohint = file && file->hasAttribute("uglautohint")
                          && !(font->findTable(SfntStringToTag("gvar"), &variations) == 0 && variations);
    uint32_t flags = autohint ? UGL_OP_AUTOHINT : 0;
    // Without the TrueType maxima of 'maxp' (version 0.5) point counts go
    // nowhere, and counting them builds every CFF outline.
    bool hasMaxima = false;
    font->intValue("maxp/Struct/maxPoints", &hasMaxima);
    if (!hasMaxima)
        flags |= UGL_OP_NO_POINT_COUNTS;
    // Work memory that cannot be had leaves the start values.
    if (r && uglEvalGlyphMetrics(r, flags, maxima, sources))
        maxp_stats_reset(maxima, sources);
    // The programs of 'fpgm' and 'prep' count beside the glyphs.
    for (const auto &[tag, source] : {std::pair{"fpgm", -2}, std::pair{"prep", -3}}) {
        SfntTableEntry *entry = nullptr;
        if (font->findTable(SfntStringToTag(tag), &entry) == 0 && entry && int64_t(entry->length) > maxima[10]) {
            maxima[10] = int32_t(std::min<uint32_t>(entry->length, 0x7FFFFFFF));
            sources[10] = source;
        }
    }
    return true;
}

void QZOVffOTF::updateInstructionMaxima()
{
    const bool autohint = hasAttribute("uglautohint");
    const int count = memberCount();
    for (int n = 0; n < count; ++n) {
        QZOVffOTFMainNode *font = fontNode(n);
        QZOVffNode *table = outlineTableNodeOf(font);
        // Only an edit of the outline table can change glyphs.
        if (!font || !table || (!autohint && !table->isChanged()))
            continue;
        UGLRepository *r = glyphRepositoryOf(font);
        if (!r || (!autohint && !uglHasChangedGlyphs(r)))
            continue;
        autohintGlyphs(n, -1);
        // A 'maxp' without the TrueType maxima (version 0.5) takes none.
        bool hasMaxima = false;
        font->intValue("maxp/Struct/maxPoints", &hasMaxima);
        if (!hasMaxima)
            continue;
        int32_t maxima[25];
        int32_t sources[25];
        instructionMaxima(font, maxima, sources);
        if (!font->findNode("maxp/Struct"))
            continue;
        if (sources[0] >= 0)
            font->setIntValue("maxp/Struct/maxPoints", std::min(maxima[0], 0xFFFF), true);
        if (sources[10] >= 0) {
            const int size = std::min(maxima[10], 0xFFFF);
            font->setIntValue("maxp/Struct/maxSizeOfInstructions", size, true);
            if (font->intValue("maxp/Struct/maxStackElements") < size)
                font->setIntValue("maxp/Struct/maxStackElements", size, true);
        }
    }
}

// Table nodes whose edits did not reach the directory.
// A font whose table list was reloaded keeps its table nodes, but they are
// marked unloaded and a save would pass over their edits: such nodes are
// loaded again (their records are intact) so that the save stores them.
static void loadChangedTables(QZOVffOTFMainNode *font)
{
    if (!font)
        return;
    bool pending = false;
    for (QZOVffNode *c : font->childNodes(QZOVffNode::ChildrenAlways))
        pending = pending || (qobject_cast<QZOVffOTFTabNode *>(c) && c->isChanged() && !c->isLoaded());
    if (!pending)
        return;
    font->ensureLoaded();
    for (QZOVffNode *c : font->childNodes(QZOVffNode::ChildrenIfLoaded))
        if (qobject_cast<QZOVffOTFTabNode *>(c) && c->isChanged())
            c->ensureLoaded();
}

static QStringList unsavedTables(QZOVffOTFMainNode *font)
{
    QStringList out;
    if (!font)
        return out;
    for (QZOVffNode *c : font->childNodes(QZOVffNode::ChildrenIfLoaded))
        if (auto *t = qobject_cast<QZOVffOTFTabNode *>(c))
            if (t->isChanged())
                out << QString::fromLatin1(t->name());
    return out;
}

void QZOVffOTF::storeChildren()
{
    applyFileSettings();
    stampModifiedDates();
    autohintOnSave();
    rewriteDamagedGlyf();
    updateInstructionMaxima();
    const int count = memberCount();
    for (int n = 0; n < count; ++n)
        loadChangedTables(fontNode(n));
    QZOVffNode::storeChildren();
    QStringList unsaved;
    for (int n = 0; n < count; ++n)
        unsaved += unsavedTables(fontNode(n));
    if (!unsaved.isEmpty()) {
        // Writing now would silently drop the edits of these tables.
        for (const QString &t : unsaved)
            postMessage(tr("[ERROR] Edits of table '%1' could not be stored; the file was not written.").arg(t),
                        true);
        postMessage(tr("[ERROR] Failed to write %1 \"%2\".").arg(fileKindText(), filePath()), true);
        m_lastSaveStatus = SFNT_WRITE_FAILED;
        return;
    }
    m_lastSaveStatus = writeFile();
    m_saveStamp = 0;
    if (m_lastSaveStatus == 0) {
        showWrittenHead();
        clearChanged();
    }
}

QString QZOVffOTF::fileKindText() const
{
    return m_ttc ? tr("TrueType font collection file") : tr("OpenType font file");
}

void QZOVffOTF::showWrittenHead()
{
    const int count = memberCount();
    for (int n = 0; n < count; ++n)
        showWrittenHead(n);
}

void QZOVffOTF::showWrittenHead(int n)
{
    // The write computes a new checkSumAdjustment into the 'head' bytes; the
    // node must show that, not the value it read before the save.
    QZOVffOTFMainNode *font = fontNode(n);
    SfntFont *sfnt = font ? font->sfntFont() : nullptr;
    SfntTableEntry *entry = nullptr;
    if (!sfnt || !SfntFindTable(sfnt, SfntStringToTag("head"), &entry) || !entry->data || entry->length < 12)
        return;
    const uint8_t *p = entry->data + 8;
    const uint32_t adjustment = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    auto *head = font ? qobject_cast<QZOVffHeadNode *>(font->child("head")) : nullptr;
    if (!head)
        return;
    if (auto *rec = static_cast<HeadRecord *>(head->record()))
        rec->checkSumAdjustment = adjustment;
    if (QZOVffNode *s = head->child("Struct"))
        if (QZOVffValue *v = s->findValueChild("checkSumAdjustment"))
            v->setInt(int(adjustment));
}

uint16_t QZOVffOTF::writeFile()
{
    // A face reads the file lazily: none may read it across the rewrite.
    closeFaces();
    uint16_t rc = m_sfnt ? writeSfnt() : m_ttc ? writeCollection() : uint16_t(SFNT_INVALID);
    m_glyphStamp = (long long)time(nullptr);
    return rc;
}

// The three values the writer puts into 'hhea', 'maxp' and 'head': the
// stored tables' bytes hold every edit of them, so they are read there and no
// table is converted for them; a 'head' that no node shows takes the date of
// this save.
void QZOVffOTF::takeInfo(QZOVffOTFMainNode *font, SfntFont *sfnt)
{
    if (!sfnt || !sfnt->info)
        return;
    // A missing or short table leaves its field; the writer refuses the font.
    SfntReadInfo(sfnt);
    if (m_saveStamp && !convertedTable(font, "head"))
        sfnt->info->modified = m_saveStamp;
}

uint16_t QZOVffOTF::writeSfnt()
{
    if (!m_sfnt || !m_sfnt->path)
        return SFNT_INVALID;
    takeInfo(fontNode(0), m_sfnt);
    uint16_t rc = SfntWrite(m_sfnt, m_sfnt->path);
    if (rc) {
        postMessage(tr("[ERROR] SfntWrite() failed with error code %1.").arg(rc), true);
        postMessage(tr("[ERROR] Failed to write OpenType font file \"%1\".").arg(filePath()), true);
    }
    return rc;
}

uint16_t QZOVffOTF::writeCollection()
{
    if (!m_ttc || !m_ttc->path || !m_ttc->header)
        return SFNT_INVALID;
    const int count = memberCount();
    for (int n = 0; n < count; ++n)
        if (SfntFont *member = m_ttc->header->fonts[n])
            takeInfo(fontNode(n), member);
    uint16_t rc = TTCShare(m_ttc);
    if (rc == 0)
        rc = TTCWrite(m_ttc, m_ttc->path);
    if (rc) {
        postMessage(tr("[ERROR] TTCShare() or TTCWrite() failed with error code %1.").arg(rc), true);
        postMessage(tr("[ERROR] Failed to write TrueType font collection file \"%1\".").arg(filePath()), true);
    }
    const uint16_t unshared = TTCUnShare(m_ttc);
    if (unshared) {
        // A table block still shared by two fonts would be freed under the
        // other font by the next edit of one of them: drop the tree instead.
        postMessage(tr("[ERROR] TTCUnShare() failed with error code %1.").arg(unshared), true);
        postMessage(tr("[ERROR] The collection \"%1\" was closed; open it again.").arg(filePath()), true);
        unloadChildren();
        if (rc == 0)
            rc = unshared;
    }
    return rc;
}

QZOVffOTF *QZOVffOTF::fileOf(QZOVffNode *node)
{
    return node ? qobject_cast<QZOVffOTF *>(node->fileNode()) : nullptr;
}

bool QZOVffOTF::isFontFileNode(QZOVffNode *node)
{
    return node && isSfntKind(node->fileType());
}

bool QZOVffOTF::hasPostScriptNames(QZOVffNode *node, int fontIndex)
{
    QZOVffOTFMainNode *font = fontNodeOf(node, fontIndex);
    return font && (font->outlineFlags() == 2 || font->hasLayoutGlyphNames());
}

QZOVffOTFMainNode *QZOVffOTF::fontNodeOf(QZOVffNode *node, int fontIndex)
{
    QZOVffOTF *file = fileOf(node);
    if (!file)
        return nullptr;
    for (QZOVffNode *n = node; n; n = n->parentNode())
        if (auto *main = qobject_cast<QZOVffOTFMainNode *>(n))
            return main;
    return file->fontNode(fontIndex);
}

QZOVffXNode QZOVffOTF::fontXNodeOf(const QZOVffXNode &ref, int fontIndex)
{
    QZOVffOTFMainNode *font = ref.owner() ? fontNodeOf(ref.owner(), fontIndex) : nullptr;
    return font ? QZOVffXNode(font) : QZOVffXNode();
}

QZOVffNode *QZOVffOTF::fontChildNode(const char *path, QZOVffNode *node, int fontIndex)
{
    QZOVffOTFMainNode *font = fontNodeOf(node, fontIndex);
    return font ? font->findNode(path) : nullptr;
}

QString QZOVffOTF::fontPathOf(QZOVffNode *node, int fontIndex)
{
    QZOVffOTFMainNode *font = fontNodeOf(node, fontIndex);
    return font ? QString::fromLatin1(font->nodePath()) : QString();
}

QByteArray QZOVffOTF::fontPathStdOf(QZOVffNode *node, int fontIndex)
{
    QZOVffOTFMainNode *font = fontNodeOf(node, fontIndex);
    return font ? font->nodePath() : QByteArray();
}

QString QZOVffOTF::fontChildPath(const char *name, QZOVffNode *node, int fontIndex)
{
    return fontPathOf(node, fontIndex) + QLatin1Char('/') + QString::fromLatin1(name);
}

SfntFont *QZOVffOTF::sfntFontOf(QZOVffNode *node, int fontIndex)
{
    QZOVffOTFMainNode *font = fontNodeOf(node, fontIndex);
    return font ? font->sfntFont() : nullptr;
}

int QZOVffOTF::numGlyphsOf(QZOVffNode *node, bool *ok, int fontIndex)
{
    QZOVffOTFMainNode *font = fontNodeOf(node, fontIndex);
    if (!font) {
        if (ok)
            *ok = false;
        return 0;
    }
    return font->intValue("maxp/Struct/numGlyphs", ok);
}

int QZOVffOTF::fontIndexOf(QZOVffNode *node)
{
    QZOVffOTFMainNode *font = fontNodeOf(node, 0);
    return font ? fontIndexOfFontNode(font) : 0;
}

int QZOVffOTF::fontIndexOfFontNode(QZOVffNode *fontNode)
{
    if (!fontNode)
        return 0;
    unsigned n = 0;
    const QByteArray name = fontNode->name();
    // Asked for every glyph image: "OTF" and a few digits are read by hand.
    const char *p = name.constData();
    if (name.size() > 3 && name.size() <= 8 && std::strncmp(p, "OTF", 3) == 0) {
        bool digits = true;
        for (const char *d = p + 3; *d && digits; ++d)
            digits = *d >= '0' && *d <= '9';
        if (digits) {
            for (const char *d = p + 3; *d; ++d)
                n = n * 10 + unsigned(*d - '0');
            return n > 0 ? int(n - 1) : 0;
        }
    }
    if (sscanf(p, "OTF%u", &n) == 1 && n > 0)
        return int(n - 1);
    return 0;
}

bool QZOVffOTF::isTrueTypeFont(QZOVffNode *node, int fontIndex)
{
    QZOVffOTFMainNode *font = fontNodeOf(node, fontIndex);
    return font && (font->outlineFlags() & 1);
}

bool QZOVffOTF::isCffFont(QZOVffNode *node, int fontIndex)
{
    QZOVffOTFMainNode *font = fontNodeOf(node, fontIndex);
    return font && (font->outlineFlags() & 2);
}

bool QZOVffOTF::isCidFont(QZOVffNode *node, int fontIndex)
{
    QZOVffOTFMainNode *font = fontNodeOf(node, fontIndex);
    return font && (font->outlineFlags() & 4);
}

QZOVffNode *QZOVffOTF::outlineTableNodeOf(QZOVffNode *fontNode)
{
    if (!fontNode)
        return nullptr;
    if (auto *cff = qobject_cast<QZOVffUGLNode *>(fontNode->child("CFF ")))
        return cff;
    return qobject_cast<QZOVffUGLNode *>(fontNode->child("glyf"));
}

QByteArray QZOVffOTF::normalizedFontPath(const QByteArray &path)
{
    return nodePathFontRelative(path);
}

uint32_t QZOVffOTF::tagOfTablePath(const QByteArray &path, bool *found)
{
    if (found)
        *found = false;
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("(/*OTF/|/*TTC/OTF[0-9]+/)([^/]+)")));
    QRegularExpressionMatch m = re.match(QString::fromLatin1(path));
    if (!m.hasMatch())
        return 0;
    return tagOfTableNodeName(m.captured(2).toLatin1(), found);
}
