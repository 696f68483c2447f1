/*
 * Runs messages, logs, translation and the clipboard ring through the application object. A
 * message enters at message(), which checks the level and passes the text to the write functions;
 * each of these does nothing while its sink is not attached. A setLog function detaches the former
 * sink, stores the new one and writes an opening note to it; the matching remove function writes a
 * closing note before it lets go. These notes call the write functions directly, so they appear at
 * level 0 too. The object registers itself as message sink at the end of construction and
 * withdraws at the end of destruction.
 */
#include "qzovapplication.h"

#include "qzovmessage.h"
#include "qzovmessenger.h"
#include "qzovsettings.h"

#include <QDateTime>
#include <QFile>
#include <QMessageBox>
#include <QTranslator>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextStream>
#include <clocale>

QZOVApplication::QZOVApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    m_ring.setCapacity(8);
    // Qt sets the locale from the environment; the C libraries need a point.
    setlocale(LC_NUMERIC, "C");
    // Both ring signals become the one clipboardChanged signal, so listeners need not tell a
    // change of entry from a change of contents.
    connect(&m_ring, &QZOVClipRing::clipboardCurrentChanged, this, &QZOVApplication::clipboardChanged);
    connect(&m_ring, &QZOVClipRing::clipboardDataChanged, this, &QZOVApplication::clipboardChanged);
    setMessageSink(this);
}

QZOVApplication::~QZOVApplication()
{
    // Writes the settings out.
    QZOVSettings::release();
    // The logs close while the messenger window still exists. Deleting the window first would
    // clear the guarded pointer m_messenger, and its closing note would be lost.
    closeLogs();
    delete m_translator;
    m_translator = nullptr;
    delete m_messengerWindow;
    m_messengerWindow = nullptr;
    // Lines posted while the base application goes down reach standard output.
    if (messageSink() == this)
        setMessageSink(nullptr);
}

// Bit 0 of flags asks the ring to advance, which it does only if the current entry holds
// something; an empty one is used again. With flags 3 and a filled entry the ring advances, with
// flags 2 the current entry is returned.
QZOVClipboard &QZOVApplication::clipboardAt(int flags)
{
    if ((flags & 1) && !m_ring.current().isEmpty())
        return m_ring.advance();
    return m_ring.current();
}

// The base class accepts no file; a derived class must override this to take one.
bool QZOVApplication::isSupportedFile(const QString &)
{
    return false;
}

void QZOVApplication::showAboutMessage()
{
    // simplified() closes the gap left by empty parts: App, version 2, no suffix, no note and Org
    // first give two spaces before "by", then one.
    const QString text = QStringLiteral("%1 Version %2%3 %4 by %5")
                             .arg(applicationName(), m_version, m_versionSuffix, m_versionNote, organizationName())
                             .simplified();
    QMessageBox::about(activeWindow(), tr("About %1").arg(applicationName()), text);
}

void QZOVApplication::helpApplication()
{
    helpIdentifier(QStringLiteral("kyv"));
}

void QZOVApplication::showMessenger()
{
    // This is the messenger attached as a log sink, not necessarily the window from
    // createMessenger(); once it is detached, nothing is shown.
    if (m_messenger)
        m_messenger->activate();
}

void QZOVApplication::closeActiveWindow()
{
    // A window can refuse in its close event, so it may still be open afterwards.
    if (QWidget *w = activeWindow())
        w->close();
}

bool QZOVApplication::loadTranslation(QLocale::Language language)
{
    // The translator is installed once. Later calls load another language into the same object,
    // and load() discards what it held before.
    if (!m_translator) {
        m_translator = new QTranslator;
        installTranslator(m_translator);
    }
    // Languages other than German and Japanese fall back to English, so French also loads the
    // "_en" file.
    const char *suffix = language == QLocale::German ? "_de" : language == QLocale::Japanese ? "_jp" : "_en";
    const QString name = QStringLiteral(":/") + m_internalName + QLatin1String(suffix);
    if (!m_translator->load(name)) {
        postMessage(tr("[ERROR] Unable to load internal translation file \"%1\".").arg(name), true);
        return false;
    }
    return true;
}

void QZOVApplication::createMessenger(QWidget *parent)
{
    // A second call has no effect, and its parent is ignored.
    if (m_messengerWindow)
        return;
    m_messengerWindow = new QZOVMessenger(parent, Qt::Window);
    // Without a parent this is a top-level window of its own; clearing the attribute keeps it from
    // holding the program open after the other windows have closed.
    if (!parent)
        m_messengerWindow->setAttribute(Qt::WA_QuitOnClose, false);
    setLogMessenger(m_messengerWindow);
}

void QZOVApplication::setLogMessenger(QZOVMessenger *messenger)
{
    // Also done when the same messenger is set again: its closing note is written and then cleared
    // with the rest of its text.
    if (m_messenger)
        removeLogMessenger(m_messenger);
    m_messenger = messenger;
    if (messenger) {
        messenger->clear();
        writeMessenger(openLogNote(), true);
    }
}

void QZOVApplication::removeLogMessenger(QZOVMessenger *messenger)
{
    if (!m_messenger || messenger != m_messenger)
        return;
    writeMessenger(closeLogNote(), true);
    m_messenger = nullptr;
}

void QZOVApplication::writeMessenger(const QString &text, bool newline)
{
    if (!m_messenger)
        return;
    if (newline)
        m_messenger->addLine(text);
    else
        m_messenger->addString(text);
}

QZOVApplication *QZOVApplication::instance()
{
    // Null when there is no application object or it is of another class, hence the checks at the
    // callers.
    return qobject_cast<QZOVApplication *>(QCoreApplication::instance());
}

QString QZOVApplication::fullName() const
{
    // With name App, version 2, suffix b and no note the pattern gives "App 2b" and a trailing
    // space, which trimmed() removes.
    return QString::fromLatin1("%1 %2%3 %4")
        .arg(applicationName(), m_version, m_versionSuffix, m_versionNote)
        .trimmed();
}

QString QZOVApplication::openLogNote() const
{
    return tr("[NOTE] Open log for %1 on %2.")
        .arg(fullName(), QDateTime::currentDateTime().toString(Qt::TextDate));
}

QString QZOVApplication::closeLogNote() const
{
    return tr("[NOTE] Close log for %1 on %2.")
        .arg(fullName(), QDateTime::currentDateTime().toString(Qt::TextDate));
}

void QZOVApplication::message(const QString &text, bool newline)
{
    // Level 0 silences everything, level 1 serves the log file and stream, and level 2 or more
    // adds the status bar, text edit and messenger.
    if (m_messageLevel > 0) {
        writeLogFile(text, newline);
        writeLogStream(text, newline);
    }
    if (m_messageLevel > 1) {
        writeStatusBar(text, newline);
        writeTextEdit(text, newline);
        writeMessenger(text, newline);
    }
}

void QZOVApplication::writeLogFile(const QString &text, bool newline)
{
    if (!m_logFile)
        return;
    QTextStream out(m_logFile);
    // Matches toLocal8Bit() in writeLogStream(), so file and stream receive the same encoding.
    out.setEncoding(QStringConverter::System);
    out << text;
    if (newline)
        out << "\n";
    out.flush();
    // A killed program keeps its last lines only if they left every buffer.
    m_logFile->flush();
}

void QZOVApplication::writeLogStream(const QString &text, bool newline)
{
    if (!m_logStream)
        return;
    QByteArray bytes = text.toLocal8Bit();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), m_logStream);
    if (newline)
        fputc('\n', m_logStream);
    fflush(m_logStream);
}

void QZOVApplication::writeStatusBar(const QString &text, bool)
{
    // A new message replaces the old one, so newline has no meaning here; the text stays for at
    // most 60000 ms, one minute.
    if (m_statusBar)
        m_statusBar->showMessage(text, 60000);
}

void QZOVApplication::writeTextEdit(const QString &text, bool newline)
{
    if (!m_logTextEdit)
        return;
    // textCursor() returns a copy, which must be set back to count. Moving it to the end also
    // drops a selection, which insertPlainText() would otherwise overwrite.
    QTextCursor cursor = m_logTextEdit->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_logTextEdit->setTextCursor(cursor);
    m_logTextEdit->insertPlainText(text);
    if (newline) {
        cursor.movePosition(QTextCursor::End);
        m_logTextEdit->setTextCursor(cursor);
        m_logTextEdit->insertPlainText(QStringLiteral("\n"));
    }
    m_logTextEdit->ensureCursorVisible();
    // Messages must show during long operations on the GUI thread.
    m_logTextEdit->viewport()->repaint();
}

void QZOVApplication::setLogFile(const QString &fileName)
{
    // The old file is closed before the new one is opened, so both may have the same name. If the
    // open then fails, no log file is attached.
    if (m_logFile)
        removeLogFile(m_logFile->fileName());
    QFile *file = new QFile(fileName);
    // WriteOnly empties an existing file, so a log does not continue an earlier one.
    if (!file->open(QIODevice::WriteOnly)) {
        delete file;
        return;
    }
    m_logFile = file;
    writeLogFile(openLogNote(), true);
}

// A null stream just detaches the former one. The stream stays the caller's: it is flushed here
// but never closed.
void QZOVApplication::setLogStream(FILE *stream)
{
    if (m_logStream)
        removeLogStream(m_logStream);
    m_logStream = stream;
    if (stream)
        writeLogStream(openLogNote(), true);
}

void QZOVApplication::setLogStatusBar(QStatusBar *bar)
{
    if (m_statusBar)
        removeLogStatusBar(m_statusBar);
    m_statusBar = bar;
    if (bar)
        writeStatusBar(openLogNote(), true);
}

void QZOVApplication::setLogTextEdit(QTextEdit *edit)
{
    if (m_logTextEdit)
        removeLogTextEdit(m_logTextEdit);
    m_logTextEdit = edit;
    if (edit) {
        edit->clear();
        writeTextEdit(openLogNote(), true);
    }
}

void QZOVApplication::removeLogFile(const QString &fileName)
{
    // Names are compared as text, so another spelling of the same path detaches nothing.
    if (!m_logFile || m_logFile->fileName() != fileName)
        return;
    // The note must precede the delete, because writeLogFile() writes through m_logFile.
    writeLogFile(closeLogNote(), true);
    delete m_logFile;
    m_logFile = nullptr;
}

void QZOVApplication::removeLogStream(FILE *stream)
{
    if (!m_logStream || stream != m_logStream)
        return;
    writeLogStream(closeLogNote(), true);
    m_logStream = nullptr;
}

void QZOVApplication::removeLogStatusBar(QStatusBar *bar)
{
    // A bar that has since been replaced is ignored, so its former user cannot detach the
    // successor.
    if (!m_statusBar || bar != m_statusBar)
        return;
    writeStatusBar(closeLogNote(), true);
    m_statusBar = nullptr;
}

void QZOVApplication::removeLogTextEdit(QTextEdit *edit)
{
    if (!m_logTextEdit || edit != m_logTextEdit)
        return;
    writeTextEdit(closeLogNote(), true);
    m_logTextEdit = nullptr;
}

void QZOVApplication::closeLogs()
{
    // Only the file needs this test, as its name is read from the object; the other remove
    // functions return at once on null.
    if (m_logFile)
        removeLogFile(m_logFile->fileName());
    removeLogStream(m_logStream);
    removeLogStatusBar(m_statusBar);
    removeLogTextEdit(m_logTextEdit);
    removeLogMessenger(m_messenger);
}

// Sets each attached sink anew, which writes a closing and an opening note with the current name
// and version. The log file, text edit and messenger start empty again.
void QZOVApplication::reopenLogs()
{
    if (m_logFile) {
        QString name = m_logFile->fileName();
        setLogFile(name);
    }
    if (m_logStream) {
        FILE *s = m_logStream;
        setLogStream(s);
    }
    if (m_statusBar) {
        QStatusBar *b = m_statusBar;
        setLogStatusBar(b);
    }
    if (m_logTextEdit) {
        QTextEdit *e = m_logTextEdit;
        setLogTextEdit(e);
    }
    if (m_messenger) {
        QZOVMessenger *m = m_messenger;
        setLogMessenger(m);
    }
}
