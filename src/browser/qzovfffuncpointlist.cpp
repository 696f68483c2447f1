/*
 * Keeps a dock window in step with the glyph being edited. installActions fills the dock once and
 * connects it; after that characterUpdated sends a new node whenever the file, font index or
 * character index differs from the last one announced.
 */
#include "qzovfffuncpointlist.h"

#include "qzovffdockwidget.h"
#include "qzovfffont.h"

#include <QCoreApplication>
#include <QMainWindow>

namespace {

const char *const kDock = QT_TRANSLATE_NOOP("FN", "Point List");

} // namespace

QZOVffFuncPointList::QZOVffFuncPointList(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffCharacterFunction(item, scene, parent)
{
    completeRegistration(this);
}

QZOVffNode *QZOVffFuncPointList::pointListNode() const
{
    QZOVffFont *f = nullptr;
    int fi = -1, gid = -1, ci = -1;
    if (!characterInfo(&f, &fi, &gid, &ci))
        return nullptr;
    return f->pointListNode(fi, ci);
}

void QZOVffFuncPointList::installActions(QWidget *window, bool remove)
{
    auto *dock = installDockWidget<QZOVffDockWidget>(window, QString::fromLatin1(kDock), remove);
    if (!dock)
        return;
    // A tabified new dock comes to the front; the list is looked up now and
    // then, so the tab that was in front stays there.
    auto *main = qobject_cast<QMainWindow *>(window);
    // The mark is stored on the dock itself, so a later call leaves the tab the user has chosen in
    // front.
    if (main && !dock->property("kyvPlaced").toBool()) {
        dock->setProperty("kyvPlaced", true);
        const QList<QDockWidget *> others = main->tabifiedDockWidgets(dock);
        if (!others.isEmpty())
            others.last()->raise();
    }
    dock->setNode(pointListNode());
    // Needs the unique connection because this can run again for the same dock, which would then
    // get every node twice.
    connect(this, &QZOVffFuncPointList::pointListNodeChanged, dock, &QZOVffDockWidget::setNode,
            Qt::UniqueConnection);
}

void QZOVffFuncPointList::characterUpdated()
{
    const int fi = fontIndex(), ci = charIndex();
    QZOVffNode *file = fileNode();
    // m_file turns null when its node is deleted, so a new file at the same address is not taken
    // for the old one.
    if (file == m_file.data() && fi == m_fontIndex && ci == m_charIndex)
        return;
    m_file = file;
    m_fontIndex = fi;
    m_charIndex = ci;
    emit pointListNodeChanged(pointListNode());
}
