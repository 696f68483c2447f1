/*
 * Provides the import, export and print entries of the File menu and tool bar for a glyph. Import
 * reads an EPS or SVG drawing into a record, checks it, asks the user how to take it, and only
 * then appends it to the glyph's outline as one edit. Export hands the outline's record to the EPS
 * or SVG writer that the chosen filter names. Both remember the filter and the folder in the
 * settings, so the next dialog starts from them, and both report their outcome through messages. A
 * replaceable function can stand in for either file dialog.
 */
#include "qzovffexportfunctions.h"

#include "qzovcharimportdialog.h"
#include "qzovepsimportdialog.h"
#include "qzoveditorservices.h"
#include "qzovffcharacteritem.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "qzovsettings.h"

#include "rwbexport.h"
#include "rwbimport.h"
#include "rwbtransform.h"
#include "svgrender.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>

#include <cstdio>
#include <memory>

namespace {

// Holds the replacement for the save dialog. While it is empty, exportCharacter() uses
// QFileDialog.
QZOVExportFileDialog &exportDialog()
{
    static QZOVExportFileDialog dialog;
    return dialog;
}

// Kept apart from exportDialog(), so replacing one dialog leaves the other as it was.
QZOVExportFileDialog &importDialog()
{
    static QZOVExportFileDialog dialog;
    return dialog;
}

// Frees the imported record on whichever return importCharacter() takes. It must not be copied,
// since both copies would delete the same record.
struct RecordOwner {
    RwbCharacter *rec;
    ~RecordOwner() { rwb_delete(&rec); }
};

QString fn(const char *text)
{
    return QCoreApplication::translate("FN", text);
}

// The File menu and tool bar take the action; removing takes it out.
void installFileAction(QZOVEditorFunction *f, QWidget *window, QAction *action, bool remove)
{
    f->installMenuAction(f->menu(window, {fn("&File")}, remove), action, remove);
    f->installToolBarAction(f->toolBar(window, fn("File"), remove), action, remove);
}

} // namespace

// Answers the dialog that was set before, so that a caller can put it back afterwards.
QZOVExportFileDialog setExportFileDialog(QZOVExportFileDialog dialog)
{
    QZOVExportFileDialog previous = std::move(exportDialog());
    exportDialog() = std::move(dialog);
    return previous;
}

QZOVExportFileDialog setImportFileDialog(QZOVExportFileDialog dialog)
{
    QZOVExportFileDialog previous = std::move(importDialog());
    importDialog() = std::move(dialog);
    return previous;
}

QZOVffFuncImport::QZOVffFuncImport(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffCharacterFunction(item, scene, parent)
{
    m_action = createAction(this, fn("&Import ..."), SLOT(importCharacter()), 0, false, true);
    m_action->setIcon(QIcon(QStringLiteral(":/import.png")));
    completeRegistration(this);
}

// This text is more than a label: importCharacter() compares it with the chosen filter and stores
// it in the settings. It is translated, so a filter stored under another language matches neither
// format, and the dialog then starts in the current directory.
QString QZOVffFuncImport::epsFilter()
{
    return tr("EPS Encapsulated PostScript file (*.eps)");
}

QString QZOVffFuncImport::svgFilter()
{
    return tr("SVG Scalable Vector Graphics file (*.svg)");
}

void QZOVffFuncImport::registerShortcuts()
{
    QZOVffCharacterFunction::registerShortcuts();
    QZOVEditorServices::applyShortcut(m_action, 18);
}

void QZOVffFuncImport::installActions(QWidget *window, bool remove)
{
    installFileAction(this, window, m_action, remove);
}

// The glyph stays untouched until prepareEditOutline(): each refusal, read error or cancel before
// it returns with nothing changed. The order is to choose the file, find its real format, read it,
// check the result, ask the user, and then append and commit.
void QZOVffFuncImport::importCharacter()
{
    const QString eps = epsFilter(), svg = svgFilter();
    QString selected = QZOVSettings::value(QStringLiteral("/filter/charimport"), eps).toString();
    const QString here = QDir(QStringLiteral("./")).absolutePath();
    QString start = here;
    if (selected == eps)
        start = QZOVSettings::value(QStringLiteral("/directory/eps"), here).toString();
    else if (selected == svg)
        start = QZOVSettings::value(QStringLiteral("/directory/svg"), here).toString();
    const QString caption = tr("Select file to import");
    const QString filters = eps + QStringLiteral(";;") + svg;
    // selected goes in as the filter to start with and comes back as the one chosen. A replacement
    // dialog has to write it in the same way.
    const QString name = importDialog() ? importDialog()(QApplication::activeWindow(), caption, start, filters, &selected)
                                        : QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, start,
                                                                       filters, &selected);
    // Pending events, such as the repaint of the window under the closed dialog, are handled
    // before the import begins.
    QCoreApplication::processEvents();
    if (name.isEmpty()) {
        postMessage(tr("[NOTE] Character import canceled by user."));
        return;
    }
    // The reader takes a plain byte path, so the name is put into the file system's encoding.
    const QByteArray path = QFile::encodeName(name);
    const QString folder = QFileInfo(name).absolutePath();
    RecordOwner imported{nullptr};
    bool useMetrics = false;
    // The file says what it is, whatever the filter; a file that cannot be read goes the filter's
    // way, whose import tells why.
    const RwbDrawingKind kind = rwb_drawing_kind(path.constData());
    // The content is recognised as neither format, so the filter is not given a try. The undo
    // label is cleared because there will be no edit.
    if (kind == RWB_DRAWING_NEITHER) {
        setUndoLabel(QString());
        postMessage(tr("[ERROR] File \"%1\" is neither an EPS nor an SVG drawing: nothing imported.").arg(name));
        return;
    }
    if (kind == RWB_DRAWING_EPS || kind == RWB_DRAWING_SVG) {
        const QString read = kind == RWB_DRAWING_EPS ? eps : svg;
        if (selected != read)
            postMessage(tr("[NOTE] File \"%1\" is an %2 drawing: read by the %2 import.")
                            .arg(name, kind == RWB_DRAWING_EPS ? QStringLiteral("EPS") : QStringLiteral("SVG")));
        // From here on selected names the format found. An SVG file picked under the EPS filter is
        // read as SVG, and its filter and folder are also remembered as SVG.
        selected = read;
    }
    if (selected == eps) {
        setUndoLabel(tr("import EPS"));
        QZOVSettings::setValue(QStringLiteral("/filter/charimport"), eps);
        QZOVSettings::setValue(QStringLiteral("/directory/eps"), folder);
        QZOVffFont *f = nullptr;
        int index = 0;
        // The reader is given the font's units per em as its scale; without a font the value is
        // 15000, the same default used for the metrics below.
        const double unit = characterInfo(&f, &index) ? f->unitsPerEm(index) : 15000.0;
        RwbEpsReport report;
        imported.rec = rwb_import_eps(path.constData(), unit, &report);
        if (!imported.rec) {
            postMessage(tr("[ERROR] rwb_import_eps() failed with error code %1.").arg(RWB_NO_MEMORY));
            return;
        }
        // A record that exists can still carry an error, so its status is tested separately from
        // the null case above.
        if (const int status = rwb_get_status(imported.rec)) {
            postMessage(tr("[ERROR] rwb_import_eps() failed with error code %1.").arg(status));
            return;
        }
        // The interpreter goes on after an error that the program does not catch, so what was
        // painted stays; a drawing of nothing is no import.
        QString raised;
        // raised stays empty when the program ran without errors, which the two messages below use
        // to choose their wording. With errors = 3 the first one is named and "and 2 more" is
        // added.
        if (report.errors > 0) {
            raised = *report.command ? tr("the PostScript error %1 in %2").arg(QString::fromLatin1(report.error),
                                                                              QString::fromLatin1(report.command))
                                     : tr("the PostScript error %1").arg(QString::fromLatin1(report.error));
            if (report.errors > 1)
                raised += tr(" and %n more", nullptr, report.errors - 1);
        }
        if (rwb_get_point_count(imported.rec) == 0) {
            postMessage(raised.isEmpty()
                            ? tr("[ERROR] Nothing imported from EPS file \"%1\": its program painted nothing.").arg(name)
                            : tr("[ERROR] Nothing imported from EPS file \"%1\": its program painted nothing and "
                                 "raised %2.")
                                  .arg(name, raised));
            return;
        }
        if (!raised.isEmpty())
            postMessage(tr("[WARNING] The program of EPS file \"%1\" raised %2: the drawing may be incomplete.")
                            .arg(name, raised));
        // Only a shorter name: imported still owns the record.
        RwbCharacter *r = imported.rec;
        double factor = 1.0;
        // The dialog is shown the drawing's box and metrics and gives back a scale in factor; a
        // false answer means cancel.
        if (!execEpsImportDialog(rwb_get_xmin(r), rwb_get_ymin(r), rwb_get_xmax(r), rwb_get_ymax(r),
                                 float(rwb_get_lsb(r)), float(rwb_get_width(r)), rwb_get_rsb(r),
                                 float(rwb_get_tsb(r)), float(rwb_get_height(r)), rwb_get_bsb(r), &factor)) {
            postMessage(QStringLiteral("[NOTE] EPS import canceled by user."));
            return;
        }
        std::printf("EpsImportDialog::confirmImport() -> fact=%f\n", factor);
        std::fflush(stdout);
        // A factor of exactly 1 skips the transform and leaves the coordinates as they were read.
        if (factor != 1.0)
            rwb_transform(r, 1, float(factor), 0, 0, float(factor), 0, 0);
    } else if (selected != svg) {
        // Reached only when the file's kind could not be told and the chosen filter is neither of
        // the two offered.
        setUndoLabel(QString());
        return;
    } else {
        setUndoLabel(tr("import SVG"));
        QZOVSettings::setValue(QStringLiteral("/filter/charimport"), svg);
        QZOVSettings::setValue(QStringLiteral("/directory/svg"), folder);
        // Filled by the reader and turned into a list of names for the warning below.
        int leftOut = 0;
        imported.rec = rwb_import_svg(path.constData(), &leftOut);
        if (!imported.rec) {
            postMessage(tr("[ERROR] rwb_import_svg() failed with error code %1.").arg(RWB_NO_MEMORY));
            return;
        }
        // The user status is looked at before the ordinary one: 100 refuses the file, 101 is only
        // a warning and lets the import go on. The ordinary status is tested just for the
        // remaining values.
        const int user = rwb_get_user_status(imported.rec);
        if (user == 100) {
            postMessage(tr("[ERROR] Cannot import mixed path types in SVG file \"%1\".").arg(name));
            return;
        }
        if (user == 101) {
            char names[80];
            svg_left_out_names(leftOut, names, sizeof names);
            postMessage(tr("[WARNING] Left out some unknown path elements in SVG file \"%1\": %2.")
                            .arg(name, QString::fromLatin1(names)));
        } else if (const int status = rwb_get_status(imported.rec)) {
            postMessage(tr("[ERROR] rwb_import_svg() failed with error code %1.").arg(status));
            return;
        }
        // The warning's status must not stop the outline's own record calls.
        if (user == 101)
            imported.rec->status = 0;
        // Three outcomes: cancel, take the drawing alone, or take its metrics too. Only this SVG
        // branch can set useMetrics; an EPS import never replaces the glyph's metrics.
        const int answer = execCharImportDialog();
        if (answer == QZOVCharImportDialog::Cancelled) {
            postMessage(QStringLiteral("[NOTE] Character import canceled by user."));
            return;
        }
        useMetrics = answer == QZOVCharImportDialog::UseImportedMetrics;
    }
    // Declared after imported, so the outline is destroyed before the record it was made from.
    std::unique_ptr<QZOVOutline> drawing(QZOVOutline::fromRecord(imported.rec));
    if (!drawing)
        return;
    // A drawing without points is refused unless its metrics are wanted: those can be taken over
    // without any contour.
    if (!useMetrics && drawing->pointCount() == 0) {
        postMessage(tr("[NOTE] Refused to import empty outline from file \"%1\".").arg(name));
        return;
    }
    // The edit starts here, under the undo label set in the branch for the format, and is closed
    // by commitEditOutline() at the end.
    QZOVOutline *o = prepareEditOutline(undoLabel());
    if (!o)
        return;
    // The test for zero matters: n - 1 would otherwise wrap to 4294967295 as an unsigned index.
    // With 12 points the selection runs from 0 to 11, both ends included.
    if (const int n = drawing->pointCount()) {
        // Every point in glyph mode: the append takes whole contours.
        drawing->selection() = QZOVOutlineSelection(0, uint32_t(n - 1), QZOVOutlineSelection::Glyph);
        o->appendSelected(drawing.get());
    }
    if (useMetrics) {
        std::printf("imported metrics : twid=%g, lsb=%g, thig=%g, tsb=%g\n", drawing->advanceWidth(),
                    drawing->leftSideBearing(), drawing->verticalAdvance(), drawing->topSideBearing());
        std::fflush(stdout);
        // Metrics are converted from the drawing's units to the glyph's. With 2048 units here and
        // 1000 in the drawing the ratio is 2.048, so an advance of 500 becomes 1024. A unit size
        // that is not positive counts as 15000, which also keeps the division away from zero.
        const int own = o->unitSize() > 0 ? o->unitSize() : 15000;
        const int theirs = drawing->unitSize() > 0 ? drawing->unitSize() : 15000;
        const double ratio = double(own) / double(theirs);
        o->setMetrics(drawing->advanceWidth() * ratio, drawing->leftSideBearing() * ratio,
                      drawing->verticalAdvance() * ratio, drawing->topSideBearing() * ratio);
    }
    commitEditOutline(o);
}

QZOVffFuncExport::QZOVffFuncExport(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffCharacterFunction(item, scene, parent)
{
    // The function keeps its action across windows: removing it from one
    // must not delete it.
    m_action = createAction(this, fn("E&xport ..."), SLOT(exportCharacter()), 0, false, true);
    m_action->setIcon(QIcon(QStringLiteral(":/export.png")));
    completeRegistration(this);
}

// The text is both the dialog entry and the key that exportCharacter() compares and stores.
QString QZOVffFuncExport::epsFilter()
{
    return tr("EPS Encapsulated PostScript file (*.eps)");
}

// Both SVG filters have the same extension, so the filter text, not the file name, decides which
// kind is written. The two texts must therefore stay different.
QString QZOVffFuncExport::editableSvgFilter()
{
    return tr("Editable SVG Scalable Vector Graphics file (*.svg)");
}

QString QZOVffFuncExport::svgFilter()
{
    return tr("SVG Scalable Vector Graphics file (*.svg)");
}

void QZOVffFuncExport::registerShortcuts()
{
    QZOVffCharacterFunction::registerShortcuts();
    QZOVEditorServices::applyShortcut(m_action, 19);
}

void QZOVffFuncExport::installActions(QWidget *window, bool remove)
{
    installFileAction(this, window, m_action, remove);
}

// Writes the current outline without changing it. The filter alone chooses the writer, whatever
// extension the name has, and a successful export posts no message.
void QZOVffFuncExport::exportCharacter()
{
    const QString eps = epsFilter(), editable = editableSvgFilter(), svg = svgFilter();
    QString selected = QZOVSettings::value(QStringLiteral("/filter/charexport"), eps).toString();
    const QString here = QDir(QStringLiteral("./")).absolutePath();
    QString start = here;
    // EPS has a folder of its own, while the two SVG filters share one.
    if (selected == eps)
        start = QZOVSettings::value(QStringLiteral("/directory/eps"), here).toString();
    else if (selected == editable || selected == svg)
        start = QZOVSettings::value(QStringLiteral("/directory/svg"), here).toString();
    const QString caption = tr("Select file to export");
    const QString filters = QStringList({eps, editable, svg}).join(QStringLiteral(";;"));
    const QString name = exportDialog() ? exportDialog()(QApplication::activeWindow(), caption, start, filters, &selected)
                                        : QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, start,
                                                                       filters, &selected);
    // Returning here keeps the remembered filter and folder as they were.
    if (name.isEmpty()) {
        postMessage(tr("[NOTE] Export of character outline canceled by user."));
        return;
    }
    QZOVOutline *o = outline();
    RwbCharacter *rec = o ? o->rwbCharacter() : nullptr;
    const QByteArray path = QFile::encodeName(name);
    QZOVffFont *f = font();
    const int index = fontIndex();
    const QString folder = QFileInfo(name).absolutePath();

    if (selected == eps) {
        QZOVSettings::setValue(QStringLiteral("/filter/charexport"), eps);
        QZOVSettings::setValue(QStringLiteral("/directory/eps"), folder);
        // Trimming removes the blank left at the end when the application has no version set.
        const QString creator = (QCoreApplication::applicationName() + QLatin1Char(' ')
                                 + QCoreApplication::applicationVersion())
                                    .trimmed();
        // The title is the font file's name followed by a comma and the glyph's name. It stays
        // "Unknown" without a character item, and the file part falls back to "Unknown" when the
        // file node is of another type.
        QString title = tr("Unknown");
        if (characterItem()) {
            auto *file = dynamic_cast<QZOVffFile *>(fileNode());
            title = file ? QFileInfo(file->filePath()).fileName() : tr("Unknown");
            if (f)
                title += QStringLiteral(", %1").arg(f->glyphNameOfGid(uint32_t(glyphId()), index));
        }
        // The byte arrays are temporaries that live until the call returns, so the writer may use
        // the pointers only during it. Characters outside Latin-1 can be lost in the creator and
        // the title.
        const int status = rwb_export_eps(rec, creator.toLatin1().constData(), title.toLatin1().constData(),
                                          path.constData());
        // 100 and 101 tell a failure to open from a failure to finish the file; 102 is reported as
        // a warning only.
        switch (status) {
        case 0: break;
        case 100: postMessage(tr("[ERROR] Failed to open EPS file %1.").arg(name)); break;
        case 101: postMessage(tr("[ERROR] Failed to finish EPS file %1.").arg(name)); break;
        case 102:
            postMessage(tr("[WARNING] Invalid path element(s) found during export of EPS file %1.").arg(name));
            break;
        default:
            postMessage(tr("[ERROR] rwb_export_eps(prwb,\"%1\") failed with error code %2.").arg(name).arg(status));
        }
        return;
    }
    if (selected == editable || selected == svg) {
        // The exact filter is stored, so editable and plain SVG are remembered as separate choices
        // although they share the folder.
        QZOVSettings::setValue(QStringLiteral("/filter/charexport"), selected);
        QZOVSettings::setValue(QStringLiteral("/directory/svg"), folder);
        // These values stand when there is no font; otherwise fontMetrics() overwrites them. The
        // glyph and family names stay empty in that case.
        double ascender = 750, descender = 250;
        QByteArray glyphName, familyName;
        if (f) {
            // fontMetrics() has one output for each of these values, but only the ascender and the
            // descender are used here.
            double em = 0, xmin = 0, ymin = 0, xmax = 0, ymax = 0, typoA = 0, typoD = 0, winA = 0, winD = 0;
            int flags = 0;
            f->fontMetrics(index, &em, &xmin, &ymin, &xmax, &ymax, &ascender, &descender, &typoA, &typoD, &winA,
                           &winD, &flags);
            glyphName = f->glyphNameOfGid(uint32_t(glyphId()), index).toUtf8();
            // Name 1 of the OpenType name table is the font family.
            familyName = f->nameString(index, 1, nullptr).toUtf8();
        }
        // The second argument chooses the kind of SVG: 2 for the editable form, 1 for the plain
        // one.
        const int status = rwb_export_svg(rec, selected == editable ? 2 : 1, ascender, descender,
                                          familyName.constData(), glyphName.constData(), path.constData());
        if (status)
            postMessage(tr("[ERROR] rwb_export_svg(prwb,\"%1\") failed with error code %2.").arg(name).arg(status));
        return;
    }
    // A filter the dialog did not offer: nothing to write in.
    postMessage(tr("[NOTE] Export of character outline canceled by user."));
}

QZOVffFuncPrint::QZOVffFuncPrint(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffCharacterFunction(item, scene, parent)
{
    // The glyph prints through the character function's printCharacter();
    // the action stays without a slot where the function has none.
    const bool canPrint = metaObject()->indexOfSlot("printCharacter()") >= 0;
    // Inside a constructor metaObject() answers for this class and its bases, so a
    // printCharacter() slot added by a derived class is not found.
    m_action = createAction(this, fn("&Print ..."), canPrint ? SLOT(printCharacter()) : nullptr, 0, false, true);
    m_action->setIcon(QIcon(QStringLiteral(":/printer.png")));
    completeRegistration(this);
}

void QZOVffFuncPrint::registerShortcuts()
{
    QZOVffCharacterFunction::registerShortcuts();
    // The platform's print key is set first, so that applyShortcut(), running after it, has the
    // last word.
    m_action->setShortcut(QKeySequence::Print);
    QZOVEditorServices::applyShortcut(m_action, 20);
}

void QZOVffFuncPrint::installActions(QWidget *window, bool remove)
{
    // Import, export and print share this helper, so installing and removing follow the same path
    // for all three.
    installFileAction(this, window, m_action, remove);
}
