/*
 * Runs an interactive export of one font to as many as six files. The font's layout and naming
 * tables and the presence of variation sequences are gathered first, because the dialog is set up
 * from them. The dialog's choices then come back through the same variables: an empty path drops
 * an output, and a null table pointer drops that table from the feature file. What remains is
 * written in a fixed order, with progress and failures going to the message log.
 */
#include "fontexportdispatch.h"

#include "featureexport.h"
#include "fontexchange.h"
#include "fontexports.h"
#include "otfexportdialog.h"
#include "qzovffbasenodes.h"
#include "qzovffgdefnodes.h"
#include "qzovfflayouttablenode.h"
#include "qzovffnamenodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffxnode.h"
#include "qzovmessage.h"
#include "sfntcmap.h"

#include <QApplication>

namespace {

// The context has to stay "QObject", the one the QT_TRANSLATE_NOOP texts below are marked with, or
// their translations would not be found.
QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

// Writes an output only if its mask bit is set and its pointer is non-null; other outputs keep
// their old value, so callers initialise them. A requested table the font lacks becomes null. The
// tables are borrowed from the nodes, and nothing here frees them.
void fetchFeatureTables(const QZOVffXNode &file, int fontIndex, unsigned mask, BaseTables **base, GdefTables **gdef,
                        LayoutTable **gpos, LayoutTable **gsub, NameTable **name)
{
    const QZOVffXNode font = QZOVffOTF::fontXNodeOf(file, fontIndex);
    // A null font gives a null node, which qobject_cast passes on as null, so the branches below
    // need no check of their own.
    auto child = [&](const char *tag) { return font.isNull() ? nullptr : font.childXNode(tag).node(); };
    if ((mask & FeatureTableBase) && base) {
        auto *node = qobject_cast<QZOVffBASENode *>(child("BASE"));
        *base = node ? node->internTable() : nullptr;
    }
    if ((mask & FeatureTableGdef) && gdef) {
        auto *node = qobject_cast<QZOVffGDEFNode *>(child("GDEF"));
        *gdef = node ? node->internTable() : nullptr;
    }
    auto layout = [&](const char *tag) -> LayoutTable * {
        auto *node = qobject_cast<QZOVffLayoutTableNode *>(child(tag));
        if (!node)
            return nullptr;
        // The count is discarded; the call is made for its effect on the node, before record() is
        // read.
        node->childCount();
        return static_cast<LayoutTable *>(node->record());
    };
    if ((mask & FeatureTableGpos) && gpos)
        *gpos = layout("GPOS");
    if ((mask & FeatureTableGsub) && gsub)
        *gsub = layout("GSUB");
    if ((mask & FeatureTableName) && name) {
        auto *node = qobject_cast<QZOVffNamingNode *>(child("name"));
        if (node)
            node->childCount();
        *name = node ? node->nameTable() : nullptr;
    }
}

bool hasUvsSubtable(const QZOVffXNode &file, int fontIndex)
{
    const QZOVffXNode font = QZOVffOTF::fontXNodeOf(file, fontIndex);
    if (font.isNull() || !font.childXNode("cmap/List").node())
        return false;
    const CmapTable *cmap = QZOVffOTF::cmapTableOf(font.node());
    // A null cmap or subtable array ends the loop before its first pass. Platform 0, encoding 5,
    // format 14 is the OpenType cmap subtable for Unicode variation sequences.
    for (int i = 0; cmap && cmap->subtables && i < cmap->numTables; ++i) {
        const CmapSubtable &s = cmap->subtables[i];
        if (s.platformID == 0 && s.encodingID == 5 && s.format == 14)
            return true;
    }
    return false;
}

// The paths are outputs, while the tables go in as found and come out null where deselected.
// Cancelling leaves all of them unchanged.
bool runExportDialog(const QString &fontPath, QString &zovPath, QString &zfmPath, QString &chaPath,
                     QString &afmPath, QString &uvsPath, QString &feaPath, bool hasUvs, BaseTables *&base,
                     GdefTables *&gdef, LayoutTable *&gpos, LayoutTable *&gsub, NameTable *&name)
{
    OTFExportDialog dialog(QApplication::activeWindow());
    dialog.setSource(fontPath, hasUvs, base, gdef, gpos, gsub, name);
    if (dialog.exec() != QDialog::Accepted) {
        postMessage(tr("[NOTE] Export canceled by user."), true);
        return false;
    }
    // The order must match the dialog's kind enumeration, since k indexes both; a new kind needs
    // its entry at the same position.
    QString *const paths[OTFExportDialog::KindCount] = {&zovPath, &zfmPath, &chaPath, &afmPath, &uvsPath, &feaPath};
    for (int k = 0; k < OTFExportDialog::KindCount; ++k)
        *paths[k] = dialog.kindBox(k)->isChecked() ? dialog.pathField(k)->currentPath() : QString();
    if (!dialog.tableBox(OTFExportDialog::Base)->isChecked())
        base = nullptr;
    if (!dialog.tableBox(OTFExportDialog::Gdef)->isChecked())
        gdef = nullptr;
    if (!dialog.tableBox(OTFExportDialog::Gpos)->isChecked())
        gpos = nullptr;
    if (!dialog.tableBox(OTFExportDialog::Gsub)->isChecked())
        gsub = nullptr;
    if (!dialog.tableBox(OTFExportDialog::Name)->isChecked())
        name = nullptr;
    return dialog.isAcceptable();
}

// The result is empty after a cancel and after failed steps too, so it does not tell whether
// anything was written.
QString exportFontFiles(const QZOVffXNode &file, int fontIndex)
{
    QString zov, zfm, cha, afm, uvs, fea;
    BaseTables *base = nullptr;
    GdefTables *gdef = nullptr;
    LayoutTable *gpos = nullptr, *gsub = nullptr;
    NameTable *name = nullptr;
    fetchFeatureTables(file, fontIndex, FeatureTablesAll, &base, &gdef, &gpos, &gsub, &name);
    const bool hasUvs = hasUvsSubtable(file, fontIndex);
    if (!runExportDialog(file.filePath(), zov, zfm, cha, afm, uvs, fea, hasUvs, base, gdef, gpos, gsub, name))
        return QString();
    // Holds a reference to the path, and the lambdas capture locals by reference, so steps must
    // not outlive this call.
    struct Step {
        const QString &path;
        const char *note, *failure;
        std::function<QString()> write;
    };
    const Step steps[] = {
        {zov, QT_TRANSLATE_NOOP("QObject", "[NOTE] Export ZOV++ font file \"%1\"."),
         QT_TRANSLATE_NOOP("QObject", "[ERROR] Export ZOV++ Font failure : %1."),
         [&] { return exportOutlineFontFile(file, fontIndex, zov); }},
        {zfm, QT_TRANSLATE_NOOP("QObject", "[NOTE] Export ZOV++ font metadata file \"%1\"."),
         QT_TRANSLATE_NOOP("QObject", "[ERROR] Export ZFM failure : %1."),
         [&] { return exportZfmFile(file, fontIndex, zfm); }},
        {cha, QT_TRANSLATE_NOOP("QObject", "[NOTE] Export ZOV++ character layout file \"%1\"."),
         QT_TRANSLATE_NOOP("QObject", "[ERROR] Export CHA failure : %1."),
         [&] { return exportChaFile(file, fontIndex, cha); }},
        {afm, QT_TRANSLATE_NOOP("QObject", "[NOTE] Export Adobe font metrics file \"%1\"."),
         QT_TRANSLATE_NOOP("QObject", "[ERROR] Export AFM failure : %1."),
         [&] { return exportAfmFile(file, fontIndex, afm, false); }},
        {uvs, QT_TRANSLATE_NOOP("QObject", "[NOTE] Export unicode variation sequence file \"%1\"."),
         QT_TRANSLATE_NOOP("QObject", "[ERROR] Export UVS failure : %1."),
         [&] { return exportUvsFile(file, fontIndex, uvs); }},
        {fea, QT_TRANSLATE_NOOP("QObject", "[NOTE] Export feature file \"%1\"."),
         QT_TRANSLATE_NOOP("QObject", "[ERROR] Export features failure : %1."),
         [&] {
             return exportFeatureFile(QZOVffOTF::fontXNodeOf(file, fontIndex), base, gdef, gpos, gsub, name, fea);
         }},
    };
    // A failed step is reported and the next still runs: with only AFM and feature paths set, an
    // AFM error does not stop the feature file.
    for (const Step &step : steps) {
        if (step.path.isEmpty())
            continue;
        postMessage(tr(step.note).arg(step.path), true);
        const QString error = step.write();
        if (!error.isEmpty())
            postMessage(tr(step.failure).arg(error), true);
    }
    return QString();
}
