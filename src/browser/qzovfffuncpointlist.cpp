#include "qzovfffuncpointlist.h"

#include "qzovffdockwidget.h"
#include "qzovfffont.h"

#include <QCoreApplication>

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
    dock->setNode(pointListNode());
    connect(this, &QZOVffFuncPointList::pointListNodeChanged, dock, &QZOVffDockWidget::setNode,
            Qt::UniqueConnection);
}

void QZOVffFuncPointList::characterUpdated()
{
    const int fi = fontIndex(), ci = charIndex();
    QZOVffNode *file = fileNode();
    if (file == m_file.data() && fi == m_fontIndex && ci == m_charIndex)
        return;
    m_file = file;
    m_fontIndex = fi;
    m_charIndex = ci;
    emit pointListNodeChanged(pointListNode());
}
