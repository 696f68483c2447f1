/*
 * Sets up the font application and answers its requests for files and font displays. The
 * constructor registers service objects under global instances, then creates the main window and
 * opens the paths given as arguments; the destructor first deletes the remaining self-deleting
 * windows and only then takes the instances back. File requests go through one replaceable dialog
 * object, with the last directories and the import filter kept in the settings between runs. The
 * font display methods start from an editor and cast its widget, and give null, false or an empty
 * selection when it holds no such display.
 */
#include "pivraapplication.h"

#include "aattables.h"
#include "chatable.h"
#include "fontexchange.h"
#include "otffontdisplay.h"
#include "pivraeditorservices.h"
#include "pivraexportpathfield.h"
#include "pivrafiledialogs.h"
#include "pivramainwindow.h"
#include "pivrapreferencesdialog.h"
#include "qzovautohintsettings.h"
#include "qzovclipdisplay.h"
#include "qzovdisplay.h"
#include "qzovffeditor.h"
#include "qzovffnode.h"
#include "qzovffnodedictionary.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffotfnodedict.h"
#include "qzovffxnode.h"
#include "qzovfilefactory.h"
#include "qzovfilehelpers.h"
#include "qzovmessage.h"
#include "qzovsettings.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>
#include <cstdio>

namespace {

// The values index both importDirectoryKeys and the list from importFilters(), so a new kind has
// to be added at the same position in all three.
enum ImportKind { ImportCha, ImportFea, ImportUvs };

const char *const importDirectoryKeys[] = {"/directory/cha", "/directory/fea", "/directory/uvs"};

QString currentDirectory()
{
    return QDir::current().absolutePath();
}

// A save dialog gives the proposed name the first suffix of the selected
// filter ("All fonts" would turn every .ttf and .ttc into .otf): the first
// filter that keeps the name's own suffix is preselected.
QString saveFilterFor(const QString &filters, const QString &path)
{
    // Traced for "a.ttc" with openFilter(): the first patterns have the suffixes otf, otf and ttf,
    // which differ, then ttc, so the collections filter is returned.
    const QString suffix = QFileInfo(path).suffix();
    const QStringList list = filters.split(QStringLiteral(";;"));
    for (const QString &filter : list) {
        const qsizetype open = filter.indexOf(QLatin1Char('('));
        // The text between the parentheses, such as "*.otf *.ttf *.ttc". A filter without an
        // opening one gives index -1, so mid(0) keeps it whole.
        const QString patterns = filter.mid(open + 1).chopped(filter.endsWith(QLatin1Char(')')) ? 1 : 0);
        const QString first = QFileInfo(patterns.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty)).suffix();
        // A name without a suffix takes the first filter. A pattern such as "*" has no suffix
        // either and so accepts every name, which makes "All files (*)" the catch for unknown
        // suffixes. The comparison is case-sensitive, so "TTF" ends there too.
        if (suffix.isEmpty() || first.isEmpty() || first == suffix)
            return filter;
    }
    return list.value(0);
}

// The file node of the selection reads the layout; a failure is the
// caller's to report.
bool importCharacterLayout(QZOVffNode *target, const QString &path)
{
    // Held in a variable because constData() points into it and must stay valid during the call.
    const QByteArray local = QFile::encodeName(path);
    return target->exportFormat(local.constData(), "cha");
}

// The font of a browser window showing "/TTC/OTFn...": n counts from 1.
uint fontIndexOfPath(const QByteArray &path)
{
    // Anchored only at the start, so the path of a table below the font matches as well:
    // "/TTC/OTF3/head" captures 3 and gives index 2.
    static const QRegularExpression re(QStringLiteral("^/TTC/OTF([0-9]+)"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(path));
    bool ok = false;
    // No match or a number too large for uint leaves ok false, and the result is then 0, the first
    // font. The test for n > 0 keeps "OTF0" from wrapping round in the unsigned subtraction.
    const uint n = m.hasMatch() ? m.captured(1).toUInt(&ok) : 0;
    return ok && n > 0 ? n - 1 : 0;
}

OTFFontDisplay *fontDisplayOf(QZOVffEditor *editor)
{
    return editor ? qobject_cast<OTFFontDisplay *>(editor->widget()) : nullptr;
}

} // namespace

PivraApplication::PivraApplication(int &argc, char **argv)
    : QZOVffBrowserApplication(argc, argv), m_fileDialogs(std::make_unique<PivraFileDialogs>())
{
    setInternalName(QStringLiteral("pivra"));
    setApplicationName(QStringLiteral("KYV"));
    setOrganizationName(QStringLiteral("ZOV++"));
    setVersion(QStringLiteral("3.70"));
    setVersionSuffix(QString());
    setVersionNote(QString());
    setLogStream(stdout);
    // The service objects are static because only their addresses are registered; they have to
    // outlive this constructor and stay valid until the destructor clears the instances.
    static PivraEditorServices editorServices;
    QZOVEditorServices::setInstance(&editorServices);
    static PivraViewerServices viewerServices;
    QZOVViewerServices::setInstance(&viewerServices);
    static PivraSmfServices smfServices;
    QZOVSmfServices::setInstance(&smfServices);
    // The program-wide CHA table of the AAT listings' glyph numbers: nothing
    // loads rows into it, so its lookups find nothing.
    static ChaTable programCha = [] {
        ChaTable table;
        chatab_init(&table);
        return table;
    }();
    aatSetChaTable(&programCha);
    ttdumpAatRegisterListers();
    setExportPathFieldMaker(makePivraExportPathField);
    // A child of the application: it goes with it, after the destructor has
    // taken it back from the editors.
    QZOVEditorClipboard::setInstance(new PivraEditorClipboard(this));
    createMessenger(nullptr);
    loadTranslation();
    // A child of the application, deleted with it; the destructor uses that parent to tell whether
    // the global pointer is still its own.
    nodeDictionary = new QZOVffOTFNodeDict(this);

    auto *main = new PivraMainWindow(nullptr);
    setMainWindow(main);
    main->setObjectName(QStringLiteral("PivraMainWindow"));
    main->show();

    // Every start begins with autohinting on save switched off.
    QZOVAutohintSettings autohint(1000.0);
    // Loads the stored settings first, so that writing the whole object back changes just the one
    // flag: flags of 0x13 would be stored as 0x03.
    QZOVSettings::exchange(QStringLiteral("/tool/gedt/func"), autohint, false);
    autohint.setFlags(autohint.flags() & ~0x10u);
    QZOVSettings::exchange(QStringLiteral("/tool/gedt/func"), autohint, true);

    const QStringList args = arguments();
    // Argument 0 is the program itself. The files are opened last, when the services, the node
    // dictionary and the main window exist.
    for (int i = 1; i < args.size(); ++i)
        fileOpenPath(args[i]);
}

PivraApplication::~PivraApplication()
{
    // The viewers and editors that delete themselves on close, closed or
    // still open, go first, while the services they use are there: nothing
    // would delete them once the toolkit's event queue goes.
    for (QWidget *w : topLevelWidgets())
        if (w->testAttribute(Qt::WA_DeleteOnClose) && w != mainWindow())
            w->deleteLater();
    // Carries out the deletions requested above at once, for all receivers; left to the event
    // loop, they would come after the instances below are cleared.
    sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QZOVEditorServices::setInstance(nullptr);
    QZOVViewerServices::setInstance(nullptr);
    QZOVSmfServices::setInstance(nullptr);
    setExportPathFieldMaker(nullptr);
    QZOVEditorClipboard::setInstance(nullptr);
    // Widgets have to go before the base class destructor ends the toolkit. An open clipboard
    // window was already deleted by the loop above, as it deletes itself on close; the pointer is
    // then null and the delete does nothing.
    m_preferencesDialog.reset();
    delete m_clipboardWindow.data();
    // The child dictionary is deleted after this body, so the global pointer must not keep its
    // address. A dictionary with another parent is left in place.
    if (nodeDictionary && nodeDictionary->parent() == this)
        nodeDictionary = nullptr;
}

// Takes ownership. Null brings back the default dialogs, so m_fileDialogs is not null and the
// methods here use it without a check.
void PivraApplication::setFileDialogs(std::unique_ptr<PivraFileDialogs> dialogs)
{
    m_fileDialogs = dialogs ? std::move(dialogs) : std::make_unique<PivraFileDialogs>();
}

QString PivraApplication::openFilter()
{
    return tr("All fonts (*.otf *.ttf *.ttc);;OpenType fonts (*.otf);;TrueType fonts (*.ttf);;"
              "TrueType font collections (*.ttc);;All files (*)");
}

// The translated texts are also what is stored under "/filter/import" and looked up again with
// indexOf, so a text stored under another language is not found.
QStringList PivraApplication::importFilters()
{
    // In the order of ImportKind.
    return {tr("ZOV++ character layout file (*.cha)"), tr("Feature file (*.fea *.txt)"),
            tr("Unicode variation sequence file (*.uvs *.txt)")};
}

bool PivraApplication::isSupportedFile(const QString &path)
{
    const int kind = fileKindOf(path);
    return isSfntKind(kind) && checkFileAccess(path, kind, 1);
}

QStringList PivraApplication::getOpenFileNames()
{
    // Must be the same text as the first entry of openFilter(), for the dialog to preselect it.
    QString selected = tr("All fonts (*.otf *.ttf *.ttc)");
    const QString directory = QZOVSettings::value(QStringLiteral("/directory/font"), currentDirectory()).toString();
    const QStringList names = m_fileDialogs->getOpenFileNames(activeWindow(), tr("Select one or more files to open"),
                                                              directory, openFilter(), &selected);
    // Canceling leaves the stored directory as it was; with several files the first one decides.
    if (!names.isEmpty())
        QZOVSettings::setValue(QStringLiteral("/directory/font"), QFileInfo(names.first()).absolutePath());
    return names;
}

// Returns an empty string on cancel, after a message. Without a file the path is empty and the
// first filter is preselected.
QString PivraApplication::getSaveFileName(QZOVffFile *file)
{
    const QString path = file ? file->filePath() : QString();
    QString selected = saveFilterFor(openFilter(), path);
    const QString name = m_fileDialogs->getSaveFileName(activeWindow(), tr("Enter file name to save under"), path,
                                                        openFilter(), &selected);
    if (name.isEmpty())
        postMessage(tr("[NOTE] Save as canceled by user."), true);
    return name;
}

QZOVffFile *PivraApplication::createFileNode(const QString &path)
{
    // The leading colons reach the free function; without them the method would call itself
    // without end.
    return ::createFileNode(path);
}

void PivraApplication::importFile(QZOVffNode *node, const QZOVffSelection &selection)
{
    const QStringList filters = importFilters();
    QString selected = QZOVSettings::value(QStringLiteral("/filter/import"), filters[ImportCha]).toString();
    QString directory = currentDirectory();
    // The directory belongs to the filter used last. An unknown stored filter gives -1, and the
    // current directory stays.
    if (const int stored = int(filters.indexOf(selected)); stored >= 0)
        directory = QZOVSettings::value(QLatin1String(importDirectoryKeys[stored]), directory).toString();

    const QString path = m_fileDialogs->getOpenFileName(activeWindow(), tr("Select file to import"), directory,
                                                        filters.join(QStringLiteral(";;")), &selected);
    // Windows under the dialog repaint before a long import starts.
    processEvents();
    if (path.isEmpty()) {
        postMessage(tr("[NOTE] Import file canceled by user."), true);
        return;
    }

    // The dialog's filter, not the file's suffix, says what the file is.
    const int kind = int(filters.indexOf(selected));
    // Guards the array index below; the settings are written only after this test, so they keep
    // only known filters.
    if (kind < 0)
        return;
    postMessage((kind == ImportCha   ? tr("[NOTE] Import ZOV++ character layout file \"%1\".")
                 : kind == ImportFea ? tr("[NOTE] Import feature file \"%1\".")
                                     : tr("[NOTE] Import unicode variation sequence file \"%1\"."))
                    .arg(path),
                true);
    QZOVSettings::setValue(QStringLiteral("/filter/import"), selected);
    QZOVSettings::setValue(QLatin1String(importDirectoryKeys[kind]), QFileInfo(path).absolutePath());

    // The selection's node path is resolved from the given node. For a character layout, a missing
    // target is reported like a failed import.
    QZOVffNode *target = node ? node->findNode(selection.nodepath()) : nullptr;
    if (kind == ImportCha) {
        if (!target || !importCharacterLayout(target, path))
            postMessage(tr("[ERROR] Failed to import ZOV++ character layout file \"%1\" to selection \"%2\".")
                            .arg(path, QString::fromLatin1(selection.path())),
                        true);
        return;
    }
    const QZOVffXNode font(QZOVffOTF::fontNodeOf(target, 0));
    const int fontIndex = QZOVffOTF::fontIndexOf(target);
    if (kind == ImportFea) {
        // Both importers below return an error text, empty on success.
        const QString error = importFeatureFile(font, fontIndex, path, -1);
        if (!error.isEmpty())
            postMessage(tr("[ERROR] Hatch Features, %1.").arg(error), true);
    } else {
        const QString error = importUvsEncoding(font, fontIndex, path);
        if (!error.isEmpty())
            postMessage(tr("[ERROR] Import unicode variation sequence file, %1.").arg(error), true);
    }
}

void PivraApplication::exportFile(QZOVffNode *node, const QZOVffSelection &selection)
{
    const QZOVffXNode given(node);
    // The selection only chooses the font index; the export itself is handed the given node.
    const QZOVffXNode selected = given.childXNode(selection.nodepath());
    // The export reports every file itself.
    exportFontFiles(given, QZOVffOTF::fontIndexOf(selected.node()));
}

bool PivraApplication::isFontDisplay(QWidget *widget)
{
    return qobject_cast<OTFFontDisplay *>(widget) != nullptr;
}

bool PivraApplication::isFontDisplayEditor(QZOVffEditor *editor)
{
    return fontDisplayOf(editor) != nullptr;
}

QWidget *PivraApplication::createFontDisplay(QZOVffEditor *editor)
{
    if (!editor)
        return nullptr;
    QWidget *frame = editor->parentWidget();
    auto *viewer = new OTFFontDisplay(frame);
    // The viewer shares the editor's parent widget and is attached before its signals are
    // connected; from then on fontDisplayOf() can find it through the editor.
    editor->attachWidget(frame, viewer);
    connect(viewer, &OTFFontDisplay::focusChanged, editor, &QZOVffEditor::updateFocus);
    if (auto *main = qobject_cast<PivraMainWindow *>(mainWindow()))
        connect(viewer, &OTFFontDisplay::takeNode, main, &PivraMainWindow::makeGlyphViewWindow);
    // The overload without arguments is chosen, so whatever the signal carries is dropped.
    connect(viewer, &OTFFontDisplay::selectNode, viewer, qOverload<>(&QWidget::setFocus));
    return viewer;
}

void PivraApplication::updateFontDisplay(QZOVffEditor *editor)
{
    OTFFontDisplay *viewer = fontDisplayOf(editor);
    auto *file = qobject_cast<QZOVffOTF *>(editor ? editor->fileNode() : nullptr);
    // A viewer implies a non-null editor, so nodePath() can be called here. A window on
    // "/TTC/OTF2" shows font index 1, one on a path outside a collection index 0.
    if (viewer && file)
        viewer->setOTF(file, fontIndexOfPath(editor->nodePath()));
}

bool PivraApplication::printFontDisplay(QZOVffEditor *editor)
{
    OTFFontDisplay *viewer = fontDisplayOf(editor);
    if (!viewer)
        return false;
    viewer->print();
    return true;
}

// The reverse of updateFontDisplay(): the path is built from the file and font index the viewer
// holds, not from the editor's own path.
QZOVffSelection PivraApplication::fontDisplaySelection(QZOVffEditor *editor)
{
    OTFFontDisplay *viewer = fontDisplayOf(editor);
    if (!viewer)
        return QZOVffSelection();
    return QZOVffSelection(QZOVffOTF::fontPathStdOf(viewer->file(), int(viewer->fontIndex())), -1, -1);
}

void PivraApplication::doPreferencesDialog()
{
    // Made on first request, then the same dialog is raised again until the destructor resets it.
    if (!m_preferencesDialog)
        m_preferencesDialog = std::make_unique<PivraPreferencesDialog>(nullptr);
    showAndRaise(m_preferencesDialog.get());
}

QZOVClipDisplay *PivraApplication::clipboardWindow() const
{
    return m_clipboardWindow.data();
}

void PivraApplication::doClipboardDialog()
{
    if (!m_clipboardWindow) {
        m_clipboardWindow = new QZOVClipDisplay(nullptr);
        // Closing deletes the window, after which the next request builds a new one.
        m_clipboardWindow->setAttribute(Qt::WA_DeleteOnClose);
        // Without this, an open clipboard window would keep the program running after the last
        // other window is closed.
        m_clipboardWindow->setAttribute(Qt::WA_QuitOnClose, false);
    }
    m_clipboardWindow->activate();
}
