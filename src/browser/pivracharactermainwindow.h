#pragma once
// The program's glyph editor window. Until glyphs can be edited it only puts
// the close question of a file, which asks its glyph windows first.
#include <QWidget>

class QZOVffFile;

class PivraCharacterMainWindow
{
public:
    // Whether the file may close: every glyph window of the file agreed and
    // the file-close question was answered so that nothing is lost.
    static bool queryCloseAll(QZOVffFile *file, QWidget *parent);
};
