#pragma once
// The program's glyph editor window: the glyph editor window with the
// editor functions the program offers on it, and the close question of a
// file, which asks the file's glyph windows first.
#include "qzovffcharactermainwindow.h"

class QZOVffFile;

class PivraCharacterMainWindow : public QZOVffCharacterMainWindow
{
    Q_OBJECT
public:
    explicit PivraCharacterMainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Whether the file may close: every glyph window of the file agreed and
    // the file-close question was answered so that nothing is lost.
    static bool queryCloseAll(QZOVffFile *file, QWidget *parent);
};
