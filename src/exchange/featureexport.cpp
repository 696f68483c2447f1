/*
 * Decodes selected layout and naming tables of a font and saves them as a feature file.
 * exportFeatureFileWithDialog finds the font, decodes the tables, may let the user drop some, and
 * passes the rest to exportFeatureFile, which adds glyph names and header texts and writes through
 * a temporary file. DecodedTables owns the records and the pointers handed on only borrow them, so
 * it has to live until the export returns. Errors travel back as message texts; an empty string
 * means success or that nothing was to be exported.
 */
#include "featureexport.h"

#include "feawriter.h"
#include "otfexportdialogs.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffxnode.h"
#include "qzovmessage.h"

#include "layoutdecode.h"
#include "layoutrelease.h"
#include "sfntbase.h"
#include "sfntfile.h"
#include "sfntgdef.h"
#include "sfntname.h"
#include "sfntnum.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("QObject", text); }

// The records of the tables a mask selects, decoded from the font's bytes
// and released together.
struct DecodedTables {
    // Null means not selected, not found or not decoded; the later steps take it as a table to
    // leave out.
    BaseTables *base = nullptr;
    GdefTables *gdef = nullptr;
    LayoutTable *gpos = nullptr;
    LayoutTable *gsub = nullptr;
    NameTable *name = nullptr;
    // The mask bits are 1 BASE, 2 GDEF, 4 GPOS, 8 GSUB and 16 name, so 12 decodes GPOS and GSUB. A
    // table that is absent is passed over silently; one that fails to decode is reported and the
    // others still go on.
    DecodedTables(QZOVffOTFMainNode *font, int mask)
    {
        auto bytes = [font](const char *tag, SfntTableEntry **entry) {
            return font->findTable(SfntStringToTag(tag), entry) == 0 && *entry && (*entry)->data;
        };
        // Shared by all five lines: in each, bytes() must succeed and set e before the decoder
        // reads it, which the order of the && operands ensures.
        SfntTableEntry *e = nullptr;
        if ((mask & 1) && bytes("BASE", &e) && SfntExtIntBaseHeader(e->data, e->length, &base) != 0)
            postMessage(tr("[WARNING] The 'BASE' table cannot be read; it is left out."), true);
        if ((mask & 2) && bytes("GDEF", &e) && SfntExtIntGdefTables(e->data, e->length, &gdef) != 0)
            postMessage(tr("[WARNING] The 'GDEF' table cannot be read; it is left out."), true);
        if ((mask & 4) && bytes("GPOS", &e) && SfntExtIntGpos(e->data, e->length, &gpos) != 0)
            postMessage(tr("[WARNING] The 'GPOS' table cannot be read; it is left out."), true);
        if ((mask & 8) && bytes("GSUB", &e) && SfntExtIntGsub(e->data, e->length, &gsub) != 0)
            postMessage(tr("[WARNING] The 'GSUB' table cannot be read; it is left out."), true);
        if ((mask & 16) && bytes("name", &e) && SfntExtIntName(e->data, e->length, &name) != 0)
            postMessage(tr("[WARNING] The 'name' table cannot be read; it is left out."), true);
    }
    ~DecodedTables()
    {
        SfntFreeBaseRecord(&base);
        SfntFreeGdefClassDefs(&gdef);
        freeGposTable(&gpos);
        freeGsubTable(&gsub);
        SfntFreeName(&name);
    }
    // A copy would release the same records a second time.
    DecodedTables(const DecodedTables &) = delete;
    DecodedTables &operator=(const DecodedTables &) = delete;
};

// The application's name and version as the log shows them.
QString generatorName()
{
    // Trimming removes the blank that an empty version or name would leave at the end or start.
    return QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion())
        .trimmed();
}

} // namespace

// The tables stay the caller's, and a null one is not exported. Returns an empty string on
// success, otherwise the message for the user.
QString exportFeatureFile(const QZOVffXNode &ref, const BaseTables *base, const GdefTables *gdef,
                          const LayoutTable *gpos, const LayoutTable *gsub, const NameTable *name,
                          const QString &path)
{
    QZOVffNode *node = ref.node();
    QZOVffOTFMainNode *font = node ? QZOVffOTF::fontNodeOf(node, QZOVffOTF::fontIndexOf(node)) : nullptr;
    if (!font)
        return tr("missing OTF main node");
    // UTF-8, so that readers of UTF-8 (fontTools among them) can read a
    // header whose copyright holds a sign such as the copyright sign.
    const QByteArray generator = generatorName().toUtf8();
    QByteArray fileName;
    if (auto *file = dynamic_cast<QZOVffFile *>(ref.owner()))
        fileName = file->fileName().toUtf8();
    const QByteArray postScriptName = QZOVffOTF::fontInfoText(font, 0, nullptr).toUtf8();
    const QByteArray version = QZOVffOTF::fontInfoText(font, 4, nullptr).toUtf8();
    const QByteArray copyright = QZOVffOTF::fontInfoText(font, 7, nullptr).toUtf8();
    int count = 0;
    // From here on, each way out has to release the names.
    char **names = font->allocGlyphNames(&count);
    if (!names)
        return tr("not enough memory for c-string glyph name list");
    // Written beside the target and renamed over it when complete, so that a
    // failed write never leaves a cut file or destroys the one that was there.
    const QByteArray target = QFile::encodeName(path);
    // The same directory keeps the rename within one file system. mkstemp replaces the X
    // characters in place, so temporary then holds the real name.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    FILE *file = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!file) {
        // If only fdopen failed, the descriptor is open and the file exists, so both must be
        // removed here.
        if (fd >= 0) {
            close(fd);
            unlink(temporary.constData());
        }
        QZOVffOTFMainNode::freeGlyphNames(names, count);
        return tr("failed to open file \"%1\" for writing").arg(path);
    }
    // umask can only be read by setting it, so it is put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    // mkstemp creates the file for its owner alone; this gives it the usual rights of a new file,
    // 0644 with a mask of 022.
    fchmod(fd, 0666 & ~mask);
    const FeaExportTables tables{base, gdef, gpos, gsub, name};
    // These are pointers into the byte arrays above, which must stay unchanged until the writer
    // returns.
    const FeaExportTexts texts{fileName.constData(), generator.constData(), postScriptName.constData(),
                               version.constData(), copyright.constData()};
    std::vector<std::string> losses;
    const int status = writeFeatureFile2fea(file, tables, FeaGlyphs{names, count}, texts, &losses);
    // What the syntax cannot say is in the file as comments, and here.
    for (const std::string &loss : losses)
        postMessage(tr("[WARNING] Feature file \"%1\": %2.").arg(path, QString::fromUtf8(loss.c_str())), true);
    bool ok = fflush(file) == 0 && !ferror(file);
    // fclose stands first so that it runs even when ok is already false.
    ok = fclose(file) == 0 && ok;
    QZOVffOTFMainNode::freeGlyphNames(names, count);
    if (!ok || rename(temporary.constData(), target.constData()) != 0) {
        unlink(temporary.constData());
        return tr("failed to write file \"%1\"").arg(path);
    }
    // Here the file is already in place with the parts that were written; only the message tells
    // that some are lacking.
    if (status != 0)
        return tr("not enough memory to write every part of file \"%1\"").arg(path);
    return QString();
}

// The references work both ways: they tell which tables can be offered and come back null for
// those the user unticked. False means canceled or nothing left to export.
bool runFeatureExportDialog(const BaseTables *&base, const GdefTables *&gdef, const LayoutTable *&gpos,
                            const LayoutTable *&gsub, const NameTable *&name)
{
    OTFFeatureExportDialog dialog;
    const struct {
        QCheckBox *box;
        bool present;
    } boxes[] = {{dialog.m_checkbox_BASE, base != nullptr},
                 {dialog.m_checkbox_GDEF, gdef != nullptr},
                 {dialog.m_checkbox_GPOS, gpos != nullptr},
                 {dialog.m_checkbox_GSUB, gsub != nullptr},
                 {dialog.m_checkbox_name, name != nullptr}};
    for (const auto &b : boxes) {
        b.box->setChecked(b.present);
        b.box->setEnabled(b.present);
    }
    dialog.updateAcceptable();
    if (dialog.exec() != QDialog::Accepted) {
        postMessage(tr("[NOTE] Export feature file canceled by user."), true);
        return false;
    }
    // This clears only the caller's borrowed pointer; the record is still released by its owner.
    if (!dialog.m_checkbox_BASE->isChecked())
        base = nullptr;
    if (!dialog.m_checkbox_GDEF->isChecked())
        gdef = nullptr;
    if (!dialog.m_checkbox_GPOS->isChecked())
        gpos = nullptr;
    if (!dialog.m_checkbox_GSUB->isChecked())
        gsub = nullptr;
    if (!dialog.m_checkbox_name->isChecked())
        name = nullptr;
    return base || gdef || gpos || gsub || name;
}

// An empty path means the node itself. A tables value of -1 decodes all five (31 = 1 + 2 + 4 + 8 +
// 16) and asks the user; another value is the mask and skips the dialog.
QString exportFeatureFileWithDialog(QZOVffNode *node, const QString &path, const QString &featurePath, int tables)
{
    QZOVffNode *at = node && !path.isEmpty() ? node->findNode(path.toLatin1().constData(), 3) : node;
    const int fontIndex = at ? QZOVffOTF::fontIndexOf(at) : 0;
    QZOVffOTFMainNode *font = at ? QZOVffOTF::fontNodeOf(at, fontIndex) : nullptr;
    if (!font)
        return tr("missing OTF main node");
    DecodedTables decoded(font, tables == -1 ? 31 : tables);
    // Separate pointers, so that the dialog can null them while decoded keeps its own for release.
    const BaseTables *base = decoded.base;
    const GdefTables *gdef = decoded.gdef;
    const LayoutTable *gpos = decoded.gpos;
    const LayoutTable *gsub = decoded.gsub;
    const NameTable *name = decoded.name;
    // Canceling is not an error, so it returns the same empty string as success.
    if (tables == -1 && !runFeatureExportDialog(base, gdef, gpos, gsub, name))
        return QString();
    return exportFeatureFile(QZOVffOTF::fontXNodeOf(QZOVffXNode(at), fontIndex), base, gdef, gpos, gsub, name,
                             featurePath);
}
