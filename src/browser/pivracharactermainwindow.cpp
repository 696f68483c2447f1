#include "pivracharactermainwindow.h"

#include "qzovffcharacteritem.h"
#include "qzovffcharselect.h"
#include "qzovfuncview.h"
#include "qzovffdisplayhelpers.h"

PivraCharacterMainWindow::PivraCharacterMainWindow(QWidget *parent, Qt::WindowFlags flags)
    : QZOVffCharacterMainWindow(parent, flags)
{
    QZOVEditorFunction::setStandardMenuPaths();
    QZOVffCharacterScene *scene = characterScene();
    scene->addFunction(new QZOVFuncMenuSetup);
    new QZOVFuncView(scene);
    new QZOVffFuncCharSelect(scene->characterItem(), scene);
}

bool PivraCharacterMainWindow::queryCloseAll(QZOVffFile *file, QWidget *parent)
{
    return QZOVffCharacterMainWindow::queryCloseAll(file, parent, &confirmFileClose);
}
