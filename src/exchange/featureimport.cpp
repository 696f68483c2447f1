/*
 * Compiles a feature file against a font's own glyph names and puts the resulting tables into that
 * font. importFeatureFile drives the steps: the compile leaves a small font file in a temporary
 * directory, its tables become clipboard items named "/OTF/" plus the tag, a dialog may narrow the
 * list, and the merge step pastes or merges what is left. The later steps know a table by the tag
 * at the end of its item's name. Failures come back as text, while notes go to the message window.
 */
#include "featureimport.h"

#include "featurecompile.h"
#include "fontexchange.h"
#include "otfexportdialogs.h"
#include "qzovclipboard.h"
#include "qzovffnamenodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffselection.h"
#include "qzovffxnode.h"
#include "qzovmessage.h"
#include "sfntfile.h"
#include "sfntnum.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

struct ImportTable {
    int bit;
    const char *tag;
};

// The order of these rows is also the order of the check boxes in selectImportedTables, which uses
// one index for both.
const ImportTable importTables[] = {
    {FeatureImportBASE, "BASE"}, {FeatureImportGDEF, "GDEF"}, {FeatureImportGPOS, "GPOS"},
    {FeatureImportGSUB, "GSUB"}, {FeatureImportName, "name"},
};

QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// Takes what follows the last slash: "/OTF/GPOS" gives "GPOS". A name without a slash is taken
// whole, and a null one gives an empty tag, which matches no table.
QByteArray tagOfItem(const QZOVClipboard &item)
{
    const char *name = item.lastName();
    const char *slash = name ? strrchr(name, '/') : nullptr;
    return QByteArray(slash ? slash + 1 : name ? name : "");
}

// A 'name' table without a record would only empty the font's own.
bool isEmptyNameTable(const SfntTableEntry *entry)
{
    // Bytes 2 and 3 hold the record count, high byte first. A table of 3 bytes or less cannot hold
    // it and counts as empty.
    return entry->length <= 3 || !entry->data || ((entry->data[2] << 8) | entry->data[3]) == 0;
}

} // namespace

void compilerMessageCallback(int kind, const char *text)
{
    QString line = QString::fromLocal8Bit(text ? text : "");
    // A whole line comes with its newline, and one is cut off here. Text of other kinds is passed
    // on as it is.
    if (kind == 0) {
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        postMessage(line, true);
    } else {
        postMessage(line, false);
    }
}

QString compileFeatureTables(const QZOVffXNode &font, int fontIndex, int tables, const QString &path,
                             QList<QZOVClipboard> &imported)
{
    imported.clear();
    // A directory of this compile alone: fixed names in the shared temporary
    // directory could be planted or raced by another user or copy.
    QTemporaryDir work;
    const QString name2gid = work.isValid() ? work.filePath(QStringLiteral("name2gid.txt")) : QString();
    // The compiler is given only the directory, so this has to be the name under which it leaves
    // its output there.
    const QString stub = work.isValid() ? work.filePath(QStringLiteral("features.otf")) : QString();

    QZOVffOTFMainNode *fontNode = font.node() ? QZOVffOTF::fontNodeOf(font.node(), fontIndex) : nullptr;
    if (!work.isValid() || !fontNode || !fontNode->writeFormat(QFile::encodeName(name2gid).constData(), "n2g"))
        return tr("failed to create intermediate name to glyph index lookup file %1").arg(name2gid);

    const QByteArray directory = QFile::encodeName(work.path() + QLatin1Char('/'));
    const QByteArray feature = QFile::encodeName(path);
    const QByteArray names = QFile::encodeName(name2gid);
    const int rc = compileFeatureFont(nullptr, directory.constData(), feature.constData(), nullptr,
                                      names.constData(), compilerMessageCallback);
    QString result;
    if (rc != 0) {
        result = tr("feature file \"%1\" failed with error code %2").arg(path).arg(rc);
    } else {
        SfntFont *compiled = nullptr;
        // The stub has no 'head', 'hhea' or 'maxp', which the reader notes
        // with a status while it keeps every table.
        SfntRead(&compiled, QFile::encodeName(stub).constData());
        // When the stub cannot be read, the list stays empty and the result too. importFeatureFile
        // then reports that no table came.
        if (compiled) {
            for (const ImportTable &t : importTables) {
                SfntTableEntry *entry = nullptr;
                if (!(tables & t.bit) || !SfntFindTable(compiled, SfntStringToTag(t.tag), &entry) || !entry)
                    continue;
                if (t.bit == FeatureImportName && isEmptyNameTable(entry))
                    continue;
                QZOVClipboard item;
                item.setBlock(entry->data, int(entry->length), (QByteArray("/OTF/") + t.tag).constData());
                imported.append(item);
            }
        }
        SfntClose(&compiled);
    }
    QFile::remove(name2gid);
    QFile::remove(stub);
    return result;
}

bool selectImportedTables(QList<QZOVClipboard> &tables)
{
    OTFFeatureImportDialog dialog(QApplication::activeWindow());
    QCheckBox *boxes[] = {dialog.m_checkbox_BASE, dialog.m_checkbox_GDEF, dialog.m_checkbox_GPOS,
                          dialog.m_checkbox_GSUB, dialog.m_checkbox_name};
    // The place of each table in the list, or -1 when the compile gave none. Of two items with one
    // tag the later one counts.
    int found[5] = {-1, -1, -1, -1, -1};
    for (int i = 0; i < 5; ++i) {
        for (int k = 0; k < tables.size(); ++k)
            if (tagOfItem(tables[k]) == importTables[i].tag)
                found[i] = k;
        boxes[i]->setChecked(found[i] >= 0);
        boxes[i]->setEnabled(found[i] >= 0);
    }
    dialog.updateAcceptable();
    if (dialog.exec() == QDialog::Accepted) {
        QList<QZOVClipboard> chosen;
        for (int i = 0; i < 5; ++i)
            if (found[i] >= 0 && boxes[i]->isChecked())
                chosen.append(tables[found[i]]);
        tables = chosen;
    } else {
        // Emptying the list makes the result false. importFeatureFile then returns its empty text,
        // so a cancel is not reported as a failure.
        tables.clear();
        postMessage(tr("[NOTE] Import feature file canceled by user."), true);
    }
    return !tables.isEmpty();
}

QString mergeImportedNameTable(const QZOVffXNode &font, int fontIndex, const QZOVClipboard &table, bool replace)
{
    // The cast gives null for a node of another class, which ends in the same message as a missing
    // table.
    auto *name = font.node()
                     ? qobject_cast<QZOVffNamingNode *>(QZOVffOTF::fontChildNode("name", font.node(), fontIndex))
                     : nullptr;
    if (!name)
        return tr("missing 'name' table");
    // mergeExternal takes a pointer it may write through, so it gets a copy and the caller's item
    // stays const.
    QZOVClipboard copy = table;
    name->mergeExternal(&copy, replace);
    return QString();
}

QString mergeImportedTables(const QZOVffXNode &font, int fontIndex, const QList<QZOVClipboard> &tables)
{
    QZOVffOTFMainNode *fontNode = font.node() ? QZOVffOTF::fontNodeOf(font.node(), fontIndex) : nullptr;
    QZOVffNode *owner = font.owner();
    if (!fontNode || !owner)
        return QString();
    const QZOVffSelection selection(fontNode->nodePath(), -1, -1);
    for (const QZOVClipboard &item : tables) {
        const QByteArray tag = tagOfItem(item);
        // Looked up anew for each item. It picks the note and the path: a 'name' table the font
        // lacks is pasted like the others, and only one it has is merged.
        const bool present = fontNode->findNode(tag.constData()) != nullptr;
        const bool isName = tag == "name";
        if (!present)
            postMessage(tr("[NOTE] Adding imported version of '%1' table.").arg(QString::fromLatin1(tag)), true);
        else if (isName)
            postMessage(tr("[NOTE] Merging imported and original versions of 'name' table."), true);
        else
            postMessage(tr("[NOTE] Replacing '%1' table with imported version.").arg(QString::fromLatin1(tag)),
                        true);
        if (present && isName) {
            const QString error = mergeImportedNameTable(font, fontIndex, item, true);
            if (!error.isEmpty())
                postMessage(tr("[ERROR] Merge 'name' table, %1.").arg(error), true);
        } else {
            QZOVClipboard copy = item;
            owner->pasteClipboard(&copy, selection, 0, false);
        }
    }
    // One touch after the loop covers all the pasted and merged tables.
    if (!tables.isEmpty())
        owner->touchSelection(selection, 1, true);
    return QString();
}

QString importFeatureFile(const QZOVffXNode &font, int fontIndex, const QString &path, int tables)
{
    // The compiler takes a file it cannot open for one without rules.
    if (QFile file(path); !file.open(QIODevice::ReadOnly))
        return tr("cannot open file \"%1\"").arg(path);
    QList<QZOVClipboard> imported;
    // -1 compiles all five tables and then asks. Any other value is the choice itself: 12 takes
    // GPOS and GSUB and merges them without a dialog.
    QString result = compileFeatureTables(font, fontIndex, tables == -1 ? 31 : tables, path, imported);
    if (!result.isEmpty())
        return result;
    // Messages of the compile have told why nothing came; an empty dialog
    // would only ask the user to choose among nothing.
    if (imported.isEmpty())
        return tr("feature file \"%1\" gave no table to import").arg(path);
    if (tables != -1 || selectImportedTables(imported))
        result = mergeImportedTables(font, fontIndex, imported);
    return result;
}
