/*
 * Binds a main window to one editor at a time and keeps the window's layout in the settings.
 * setEditor puts the editor's functions into the window, and functionChanged later adds or removes
 * those of a single function. Closing asks the editor through queryClose unless an answer is
 * already stored in m_queryResult, and an accepted close writes the settings. Reading and writing
 * share exchangeSettings, so both use the same keys.
 */
#include "qzoveditormainwindow.h"

#include "qzovgraphicseditorscene.h"
#include "qzovgraphicseditorview.h"
#include "qzovsettings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>

QZOVEditorMainWindow::QZOVEditorMainWindow(QZOVEditor *editor, QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    setDockOptions(dockOptions() | AllowTabbedDocks | ForceTabbedDocks);
    setIconSize(QSize(32, 32));
    // Runs while only the base part of a derived window exists: virtual calls and casts made by
    // the functions during this installation see a QZOVEditorMainWindow, not the derived class.
    setEditor(editor);
    m_queryResult = 0;
}

QZOVEditorMainWindow::~QZOVEditorMainWindow()
{
    // The functions outlive the window: they must not keep its widgets.
    if (m_editor)
        disconnect(m_editor, nullptr, this, nullptr);
}

void QZOVEditorMainWindow::setEditor(QZOVEditor *editor)
{
    if (m_editor) {
        // The functions are taken out while m_editor still points to the old editor, since the
        // call goes through it. If that editor was already deleted, the QPointer is null and this
        // block is skipped. Setting the same editor again removes and reinstalls its functions.
        m_editor->installActions(this, true);
        disconnect(m_editor, nullptr, this, nullptr);
        m_editor = nullptr;
    }
    if (editor) {
        m_editor = editor;
        connect(editor, &QZOVEditor::functionChanged, this, &QZOVEditorMainWindow::updateFunctionWidgets);
        editor->installActions(this, false);
    }
}

void QZOVEditorMainWindow::updateFunctionWidgets(QZOVEditorFunction *function, bool leaving)
{
    if (function)
        function->installActions(this, leaving);
}

void QZOVEditorMainWindow::readSettings()
{
    exchangeSettings(false);
}

void QZOVEditorMainWindow::writeSettings()
{
    exchangeSettings(true);
}

int QZOVEditorMainWindow::queryClose(int previousAnswer)
{
    // Cleared first, so that a window without an editor answers 0 and not the result of an earlier
    // question.
    m_queryResult = 0;
    if (m_editor)
        m_queryResult = m_editor->queryClose(this, previousAnswer);
    return m_queryResult;
}

QString QZOVEditorMainWindow::mainWindowName()
{
    return tr("Main Window");
}

void QZOVEditorMainWindow::exchangeSettings(bool write)
{
    const QString key = settingsKey();
    // Applies only when reading with no stored geometry. A hint of 700x900 grows to 960x900, and
    // on a screen with 1280x800 available it is cut to 960x800.
    if (!write && !QZOVSettings::contains(key + QStringLiteral("/geometry"))) {
        // A first window: its size hint is mostly the tool panels', which
        // would leave the glyph a narrow strip beside them.
        QSize size = sizeHint().expandedTo(QSize(960, 720));
        if (const QScreen *s = screen())
            size = size.boundedTo(s->availableGeometry().size());
        resize(size);
    }
    QZOVSettings::exchangeGeometry(key + QStringLiteral("/geometry"), this, write);
    QZOVSettings::exchangeState(key + QStringLiteral("/state"), this, write);
}

QString QZOVEditorMainWindow::settingsKey()
{
    return QStringLiteral("/mainwindow");
}

void QZOVEditorMainWindow::closeEvent(QCloseEvent *event)
{
    // A stored answer other than 0 replaces the question; 0 makes the window ask now. After that
    // 0, 0x4000 and 0x8000 let it close. Any other answer keeps it open and is cleared, so that
    // the next attempt asks again instead of being refused by the old answer.
    int answer = m_queryResult;
    if (answer == 0)
        answer = queryClose(0);
    if (answer == 0 || answer == 0x4000 || answer == 0x8000) {
        event->accept();
        writeSettings();
    } else {
        event->ignore();
        m_queryResult = 0;
    }
}

// ---------------------------------------------------------------------------

QZOVGraphicsEditorMainWindow::QZOVGraphicsEditorMainWindow(QZOVEditor *editor, QWidget *parent,
                                                           Qt::WindowFlags flags)
    : QZOVEditorMainWindow(editor, parent, flags)
{
    setFocusPolicy(Qt::StrongFocus);
}

QZOVGraphicsEditorScene *QZOVGraphicsEditorMainWindow::editorScene() const
{
    // Both casts pass null on, so a window without a central widget, or with a view or scene of
    // another type, answers null.
    auto *view = qobject_cast<QZOVGraphicsEditorView *>(centralWidget());
    return view ? qobject_cast<QZOVGraphicsEditorScene *>(view->scene()) : nullptr;
}

// ---------------------------------------------------------------------------

void QZOVFuncMenuSetup::installActions(QWidget *window, bool remove)
{
    // The macro only marks the texts for translation and leaves the literals as they are. They are
    // translated in the loop at each call, so the static array does not fix the language of the
    // first call.
    static const char *const titles[] = {QT_TRANSLATE_NOOP("FN", "&File"), QT_TRANSLATE_NOOP("FN", "&Edit"),
                                         QT_TRANSLATE_NOOP("FN", "&View")};
    for (const char *title : titles)
        menu(window, QStringList{QCoreApplication::translate("FN", title)}, remove);
}
