#include "pivracharactermainwindow.h"

#include "qzovffdisplayhelpers.h"

bool PivraCharacterMainWindow::queryCloseAll(QZOVffFile *file, QWidget *parent)
{
    // No glyph editor window exists yet, so none can refuse.
    return confirmFileClose(file, parent);
}
