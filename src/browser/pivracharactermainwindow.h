#pragma once
// The program's glyph editor window: the glyph editor window with the
// editor functions the program offers on it, and the close question of a
// file, which asks the file's glyph windows first.
#include "qzovffcharactermainwindow.h"

class OTFFontDisplay;
class QZOVffFile;

class PivraCharacterMainWindow : public QZOVffCharacterMainWindow
{
    Q_OBJECT
public:
    explicit PivraCharacterMainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~PivraCharacterMainWindow() override;

    // Whether the file may close: every glyph window of the file agreed and
    // the file-close question was answered so that nothing is lost.
    static bool queryCloseAll(QZOVffFile *file, QWidget *parent);

    // The glyph of the window takes the viewer's show flags and its font
    // encoding, as the two flags ask; nothing without a viewer.
    static void copyViewOptions(QObject *window, OTFFontDisplay *viewer, bool showFlags, bool encoding);
};
