/*
 * Builds the Tools menu and opens the windows behind its entries. Most tool slots ask
 * currentFontTarget for the current file and font index and hand both to a make method, which
 * checks the file, binds a new top-level window to it and returns that window, or null when the
 * file does not qualify. A glyph picked in a font viewer comes back through makeGlyphViewWindow
 * and opens a glyph viewer or editor. The windows delete themselves when closed, so a returned
 * pointer is only borrowed. The constructor also registers program-wide helpers for node tables,
 * bitmap import and glyph copying.
 */
#include "pivramainwindow.h"

#include "otfbitmapdisplay2.h"
#include "otfbitmapfunction.h"
#include "otfchecker.h"
#include "otflayoutdisplay.h"

#include "otfdiffdisplay.h"
#include "otffontdisplay.h"
#include "otfglyfcopytool.h"
#include "otfglyfdisplay.h"
#include "glyphdatacopy.h"
#include "pivracharactermainwindow.h"
#include "otfkerndisplay.h"
#include "qzovffcharcomptool.h"
#include "qzovffwidget.h"
#include "qzovffxnode.h"
#include "qzovnodetableservices.h"
#include "qzovffbrowser.h"
#include "qzovffbrowserwidget.h"
#include "qzovffeditwindows.h"
#include "qzovfffont.h"
#include "qzovfffontwidget.h"
#include "qzovffnode.h"
#include "qzovffotf.h"
#include "qzovpathselector.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

// The browser's node table, for the viewers on the floors below it.
class BrowserNodeTables : public QZOVNodeTableServices
{
public:
    QWidget *createNodeTable(QWidget *parent) override { return new QZOVffWidget(parent); }
    void showNode(QWidget *table, const QZOVffXNode &node) override
    {
        // The callers hold the table as a plain QWidget, so each method casts it back, and a
        // widget of another class is ignored.
        if (auto *w = qobject_cast<QZOVffWidget *>(table))
            w->showNode(node, 0, 0, 0, 0);
    }
    void selectItems(QWidget *table, const QByteArray &path, int first, int last) override
    {
        if (auto *w = qobject_cast<QZOVffWidget *>(table))
            w->selectItems(path.constData(), first, last);
    }
    QZOVffSelection selection(QWidget *table) override
    {
        auto *w = qobject_cast<QZOVffWidget *>(table);
        QZOVffSelection *sel = w ? w->selection() : nullptr;
        // Handed out as a copy, so the caller does not depend on the widget's own selection
        // object; without one the result is a default selection.
        return sel ? *sel : QZOVffSelection();
    }
};

} // namespace

PivraMainWindow::PivraMainWindow(QWidget *parent) : QZOVffBrowserMainWindow(parent)
{
    // Static, because the registered pointer has to stay valid after this window is gone. A
    // service that is already registered, by an earlier window for instance, is left in place.
    static BrowserNodeTables nodeTables;
    if (!QZOVNodeTableServices::instance())
        QZOVNodeTableServices::setInstance(&nodeTables);
    auto *menu = new QMenu(tr("&Tools"), this);
    // The order has to match the tool enumerators: the loop index picks both the text and the
    // m_tools slot, and the connections below address the slots by enumerator. QT_TR_NOOP only
    // marks a text for translation; tr looks it up when the action is made.
    const char *const texts[ToolEntryCount] = {
        QT_TR_NOOP("Font Viewer"),
        QT_TR_NOOP("Glyph Viewer"),
        QT_TR_NOOP("Side by Side Viewer"),
        QT_TR_NOOP("Embedded Bitmap Viewer"),
        QT_TR_NOOP("'kern' Table Viewer"),
        QT_TR_NOOP("'GPOS'/'GSUB' Table Viewer"),
        QT_TR_NOOP("Consistency Checker"),
        QT_TR_NOOP("Table Comparator"),
        QT_TR_NOOP("Glyph Copy Tool"),
        QT_TR_NOOP("Glyph Editor"),
    };
    for (int i = 0; i < ToolEntryCount; ++i) {
        // Sets the viewers apart from the checking, comparing, copying and editing tools that
        // follow.
        if (i == Checker)
            menu->addSeparator();
        m_tools[i] = new QAction(tr(texts[i]), this);
        menu->addAction(m_tools[i]);
    }
    connect(m_tools[FontViewer], &QAction::triggered, this, &PivraMainWindow::toolFontView);
    connect(m_tools[GlyphEditor], &QAction::triggered, this, &PivraMainWindow::toolGlyphEdit);
    connect(m_tools[GlyphViewer], &QAction::triggered, this, &PivraMainWindow::toolGlyphView);
    connect(m_tools[SideBySideViewer], &QAction::triggered, this, &PivraMainWindow::toolCompView);
    connect(m_tools[KernViewer], &QAction::triggered, this, &PivraMainWindow::toolKerningView);
    connect(m_tools[LayoutViewer], &QAction::triggered, this, &PivraMainWindow::toolLayoutView);
    connect(m_tools[Checker], &QAction::triggered, this, &PivraMainWindow::toolCheckView);
    connect(m_tools[BitmapViewer], &QAction::triggered, this, &PivraMainWindow::toolBitmapView);
    // "Import BMP" asks through the program's path selector, which keeps its place.
    OTFBitmapFunction::setPicturePathAsker([](QWidget *) {
        // The lambda captures nothing, so it stays usable after this window has been destroyed.
        QZOVPathSelStandard selector(nullptr, {QStringLiteral("*.bmp"), QStringLiteral("*")},
                                     {tr("BMP files"), tr("All files")}, QZOVPathSelector::SinglePath,
                                     QStringLiteral("/pathsel/bmp"), QString());
        selector.readSettings();
        const QString path = selector.currentPath();
        selector.writeSettings();
        return path;
    });
    connect(m_tools[TableComparator], &QAction::triggered, this, &PivraMainWindow::toolCompareView);
    connect(m_tools[GlyphCopyTool], &QAction::triggered, this, &PivraMainWindow::toolGlyfCopy);
    // The copy between fonts lives above the viewers' floor.
    OTFGlyfCopyTool::setCopier(copyGlyphData);
    // Inserted in front of the Help menu, which thus stays to the right of Tools.
    m_toolsMenuAction = menuBar()->insertMenu(helpMenuAction(), menu);
    // This program makes no new files.
    fileNewAction()->setVisible(false);
}

PivraMainWindow::~PivraMainWindow() = default;

PivraMainWindow::FontTarget PivraMainWindow::currentFontTarget() const
{
    // found says only that there is a current file, not that it is a font; the callers or the make
    // methods test that. The font index keeps its default unless the file is a font file and the
    // selection in its draw window leads to a node. A node that belongs to no single font, with a
    // negative index, counts as font 0.
    FontTarget target;
    target.file = currentFileNode();
    target.found = target.file != nullptr;
    if (!target.file || !QZOVffOTF::isFontFileNode(target.file) || !browser())
        return target;
    QZOVffDrawWindow *window = browser()->drawWindowOf(target.file);
    const QZOVffSelection selection = window ? window->selection() : QZOVffSelection();
    if (selection.hasNodepath()) {
        QZOVffNode *node = target.file->findNode(selection.nodepath());
        if (node)
            target.fontIndex = std::max(QZOVffOTF::fontIndexOf(node), 0);
    }
    return target;
}

OTFFontDisplay *PivraMainWindow::makeFontViewer(QZOVffFile *file, int fontIndex)
{
    auto *otf = qobject_cast<QZOVffOTF *>(file);
    if (!otf || !QZOVffOTF::isFontFileNode(otf))
        return nullptr;
    // The new viewer starts from the settings the embedded viewers have now.
    writeChildSettings(this);
    auto *viewer = new OTFFontDisplay(nullptr, Qt::Window);
    // A negative index is raised to 0 before the conversion, since -1 as a uint would be
    // 4294967295. The other make methods for OTF files do the same.
    viewer->setOTF(otf, uint(std::max(fontIndex, 0)));
    // makeGlyphViewWindow finds this viewer again through sender(), so it relies on being called
    // by this signal.
    connect(viewer, &OTFFontDisplay::takeNode, this, &PivraMainWindow::makeGlyphViewWindow);
    // Closes the viewer when its file goes, and WA_DeleteOnClose then frees it. If the viewer goes
    // first, Qt drops the connection by itself.
    connect(file, &QObject::destroyed, viewer, &QWidget::close);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
    return viewer;
}

OTFDiffDisplay *PivraMainWindow::makeTableComparator(QZOVffFile *file, int fontIndex)
{
    auto *otf = qobject_cast<QZOVffOTF *>(file);
    if (!otf || !QZOVffOTF::isFontFileNode(otf))
        return nullptr;
    auto *comparator = new OTFDiffDisplay(nullptr, Qt::Window);
    comparator->setAttribute(Qt::WA_DeleteOnClose);
    comparator->show();
    // Binding also ties the window to the file: it closes when the file does.
    comparator->setOTF(otf, uint(std::max(fontIndex, 0)));
    return comparator;
}

OTFGlyfDisplay *PivraMainWindow::makeGlyphViewer(QZOVffFile *file, int fontIndex, int glyphIndex, bool copyViewOptions,
                                                 OTFFontDisplay *from)
{
    // Taken before the new window is made and shown, because that can change which window is
    // active.
    QWidget *active = QApplication::activeWindow();
    auto *otf = qobject_cast<QZOVffOTF *>(file);
    if (!otf || !QZOVffOTF::isFontFileNode(otf))
        return nullptr;
    auto *viewer = new OTFGlyfDisplay(nullptr, Qt::Window);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    const int index = std::max(fontIndex, 0);
    viewer->setOTF(otf, uint(index));
    // Turns the glyph index into the glyph number of the chosen font, with negative indices read
    // as 0. A negative result, meaning no such glyph, falls back to glyph 0.
    const int64_t gid = otf->gidNumber(std::max(glyphIndex, 0), index);
    viewer->setCharInfo(int(gid < 0 ? 0 : gid));
    connect(file, &QObject::destroyed, viewer, &QWidget::close);
    // The view options come from the grid of the viewer that asked or, without one, from the first
    // font widget found inside the active window. With neither, the glyph viewer keeps its own
    // options.
    QZOVffFontWidget *grid = from ? from->fontWidget() : nullptr;
    if (!grid && active)
        grid = active->findChild<QZOVffFontWidget *>();
    if (copyViewOptions && grid) {
        viewer->copyViewOptions(grid);
        viewer->readSettings();
    }
    viewer->show();
    return viewer;
}

PivraCharacterMainWindow *PivraMainWindow::makeGlyphEditor(QZOVffFile *file, int fontIndex, int glyphIndex,
                                                           bool copyShowFlags, OTFFontDisplay *from)
{
    QWidget *active = QApplication::activeWindow();
    // Any file that toFont accepts will do here, whereas the viewers insist on an OTF font file.
    // An index of -1 is refused rather than raised to 0, so no editor opens on a font nobody
    // chose.
    QZOVffFont *font = QZOVff::toFont(file);
    if (!font || fontIndex == -1)
        return nullptr;
    auto *window = new PivraCharacterMainWindow(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFontInfo(file, uint(fontIndex));
    // Looks for a font viewer to copy options from in three steps: the one passed in, the active
    // window itself, then a child of the active window. It can still be null when it reaches
    // copyViewOptions below.
    OTFFontDisplay *viewer = from ? from : qobject_cast<OTFFontDisplay *>(active);
    if (!viewer && active)
        viewer = active->findChild<OTFFontDisplay *>();
    window->readSettings();
    window->show();
    const int64_t gid = font->gidNumber(std::max(glyphIndex, 0), fontIndex);
    // Comes after setFontInfo, since the glyph number means something only within the font set
    // there.
    window->setCharInfo(uint(gid < 0 ? 0 : gid));
    PivraCharacterMainWindow::copyViewOptions(window, viewer, copyShowFlags, true);
    return window;
}

void PivraMainWindow::toolFontView()
{
    // Where the current file is not a font, makeFontViewer returns null and nothing opens; the
    // slots for the other font viewers rely on their make methods in the same way.
    const FontTarget target = currentFontTarget();
    if (target.found)
        makeFontViewer(target.file, target.fontIndex);
}

void PivraMainWindow::toolGlyphView()
{
    const FontTarget target = currentFontTarget();
    // The menu names no glyph, so the viewer starts at glyph index 0 and copies no view options.
    if (target.found)
        makeGlyphViewer(target.file, target.fontIndex, 0, false);
}

void PivraMainWindow::toolCompView()
{
    // Bound to no file: it follows the list of open files.
    auto *tool = new QZOVffCharCompTool(this, Qt::Window);
    // With this window as its parent, the tool is a separate window but is destroyed together with
    // the main window, unlike the viewers, which have no parent.
    tool->setAttribute(Qt::WA_DeleteOnClose);
    tool->show();
}

OTFKernDisplay *PivraMainWindow::makeKernViewer(QZOVffFile *file, int fontIndex)
{
    auto *otf = qobject_cast<QZOVffOTF *>(file);
    if (!otf || !QZOVffOTF::isFontFileNode(otf))
        return nullptr;
    // Not closed with its file: its node reference empties and closes it.
    auto *viewer = new OTFKernDisplay(nullptr, Qt::Window);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setOTF(otf, uint(std::max(fontIndex, 0)));
    viewer->show();
    return viewer;
}

OTFLayoutDisplay *PivraMainWindow::makeLayoutViewer(QZOVffFile *file, int fontIndex)
{
    auto *otf = qobject_cast<QZOVffOTF *>(file);
    if (!otf || !QZOVffOTF::isFontFileNode(otf))
        return nullptr;
    auto *viewer = new OTFLayoutDisplay(nullptr, Qt::Window);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    // Bound before show, so the window does not first appear without a font.
    viewer->setOTF(otf, uint(std::max(fontIndex, 0)));
    viewer->show();
    connect(file, &QObject::destroyed, viewer, &QWidget::close);
    return viewer;
}

OTFChecker *PivraMainWindow::makeChecker(QZOVffFile *file, int fontIndex)
{
    auto *otf = qobject_cast<QZOVffOTF *>(file);
    if (!otf || !QZOVffOTF::isFontFileNode(otf))
        return nullptr;
    auto *checker = new OTFChecker(nullptr, Qt::Window);
    checker->setAttribute(Qt::WA_DeleteOnClose);
    checker->setOTF(otf, uint(std::max(fontIndex, 0)));
    checker->show();
    // The checker holds on to a font of this file, so it must not stay open once the file is
    // destroyed.
    connect(file, &QObject::destroyed, checker, &QWidget::close);
    return checker;
}

OTFBitmapDisplay2 *PivraMainWindow::makeBitmapViewer(QZOVffFile *file, int fontIndex)
{
    auto *otf = qobject_cast<QZOVffOTF *>(file);
    if (!otf || !QZOVffOTF::isFontFileNode(otf))
        return nullptr;
    auto *viewer = new OTFBitmapDisplay2(nullptr, Qt::Window);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setOTF(otf, uint(std::max(fontIndex, 0)));
    viewer->show();
    connect(file, &QObject::destroyed, viewer, &QWidget::close);
    return viewer;
}

void PivraMainWindow::toolBitmapView()
{
    const FontTarget target = currentFontTarget();
    if (target.found)
        makeBitmapViewer(target.file, target.fontIndex);
}

void PivraMainWindow::toolCheckView()
{
    const FontTarget target = currentFontTarget();
    if (target.found)
        makeChecker(target.file, target.fontIndex);
}

void PivraMainWindow::toolLayoutView()
{
    const FontTarget target = currentFontTarget();
    if (target.found)
        makeLayoutViewer(target.file, target.fontIndex);
}

void PivraMainWindow::toolKerningView()
{
    const FontTarget target = currentFontTarget();
    if (target.found)
        makeKernViewer(target.file, target.fontIndex);
}

void PivraMainWindow::toolGlyphEdit()
{
    const FontTarget target = currentFontTarget();
    // makeGlyphEditor accepts whatever toFont does, so the narrower test for a font file has to be
    // made here.
    if (target.found && QZOVffOTF::isFontFileNode(target.file))
        makeGlyphEditor(target.file, target.fontIndex, 0, false);
}

void PivraMainWindow::toolCompareView()
{
    const FontTarget target = currentFontTarget();
    if (target.found)
        makeTableComparator(target.file, target.fontIndex);
}

OTFGlyfCopyTool *PivraMainWindow::makeGlyphCopyTool()
{
    // Bound to no file, so it needs no current font and opens even when no file is open. It is
    // owned by this window, like the side by side tool.
    auto *tool = new OTFGlyfCopyTool(this, Qt::Window);
    tool->setAttribute(Qt::WA_DeleteOnClose);
    tool->show();
    return tool;
}

void PivraMainWindow::toolGlyfCopy()
{
    makeGlyphCopyTool();
}

void PivraMainWindow::makeGlyphViewWindow(QZOVffFile *file, const char *path)
{
    // Both indices stay -1 when the file is no font or the path does not set them. The glyph
    // viewer reads that as font 0, glyph 0, while the editor, chosen by holding Shift, refuses
    // font index -1 and opens nothing. In a direct call sender() is null, and the make methods
    // then look to the active window for a source of view options.
    int fontIndex = -1, glyphIndex = -1;
    if (QZOVffFont *font = QZOVff::toFont(file))
        font->indicesFromPath(path, &fontIndex, &glyphIndex);
    // The viewer the glyph was picked in lends its encoding, also where the
    // platform did not make it the active window.
    if (QApplication::keyboardModifiers() & Qt::ShiftModifier)
        makeGlyphEditor(file, fontIndex, glyphIndex, false, qobject_cast<OTFFontDisplay *>(sender()));
    else
        makeGlyphViewer(file, fontIndex, glyphIndex, true, qobject_cast<OTFFontDisplay *>(sender()));
}
