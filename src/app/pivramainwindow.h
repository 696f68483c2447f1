#pragma once
// The main window of the program: the browser's window with a Tools menu
// that opens the viewers, checkers and editors on the font the user works
// on. Windows tied to a file close with it.
#include "qzovffbrowsermainwindow.h"

class OTFDiffDisplay;
class OTFFontDisplay;
class OTFGlyfCopyTool;
class OTFGlyfDisplay;
class OTFKernDisplay;
class OTFBitmapDisplay2;
class OTFChecker;
class OTFLayoutDisplay;
class PivraCharacterMainWindow;
class QZOVffFile;

class PivraMainWindow : public QZOVffBrowserMainWindow
{
    Q_OBJECT
public:
    // The Tools entries in menu order.
    enum ToolEntry {
        FontViewer, GlyphViewer, SideBySideViewer, BitmapViewer, KernViewer, LayoutViewer, Checker,
        TableComparator, GlyphCopyTool, GlyphEditor, ToolEntryCount
    };

    explicit PivraMainWindow(QWidget *parent = nullptr);
    ~PivraMainWindow() override;

    QAction *toolAction(ToolEntry entry) const { return m_tools[entry]; }
    QAction *toolsMenuAction() const { return m_toolsMenuAction; }

    struct FontTarget {
        QZOVffFile *file = nullptr;
        int fontIndex = 0;
        bool found = false;
    };
    // The current editor's file and the font of its window's selection.
    FontTarget currentFontTarget() const;

    // Null when the file is no sfnt font (or, for the editor, no font).
    OTFFontDisplay *makeFontViewer(QZOVffFile *file, int fontIndex);
    // Null when the file is no sfnt font; with copyViewOptions the active
    // window's first glyph grid (or that of the viewer given) lends its view
    // options.
    OTFGlyfDisplay *makeGlyphViewer(QZOVffFile *file, int fontIndex, int glyphIndex, bool copyViewOptions,
                                    OTFFontDisplay *from = nullptr);
    OTFKernDisplay *makeKernViewer(QZOVffFile *file, int fontIndex);
    OTFLayoutDisplay *makeLayoutViewer(QZOVffFile *file, int fontIndex);
    OTFChecker *makeChecker(QZOVffFile *file, int fontIndex);
    OTFBitmapDisplay2 *makeBitmapViewer(QZOVffFile *file, int fontIndex);
    // The viewer to copy from is the one given, else the active window's.
    PivraCharacterMainWindow *makeGlyphEditor(QZOVffFile *file, int fontIndex, int glyphIndex, bool copyShowFlags,
                                              OTFFontDisplay *from = nullptr);
    // Null when the file is no sfnt font; the window closes with its file.
    OTFDiffDisplay *makeTableComparator(QZOVffFile *file, int fontIndex);
    // Bound to no file: it follows the list of open files.
    OTFGlyfCopyTool *makeGlyphCopyTool();

public slots:
    void toolFontView();
    void toolGlyphView();
    void toolCompView();
    void toolKerningView();
    void toolLayoutView();
    void toolCheckView();
    void toolBitmapView();
    void toolGlyphEdit();
    void toolCompareView();
    void toolGlyfCopy();
    // A glyph picked in a font viewer: the glyph viewer, or with Shift held
    // the glyph editor.
    void makeGlyphViewWindow(QZOVffFile *file, const char *path);

private:
    QAction *m_tools[ToolEntryCount] = {};
    QAction *m_toolsMenuAction = nullptr;
};
