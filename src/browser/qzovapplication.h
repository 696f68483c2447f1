/*
 * Joins three services in one QApplication subclass: a message sink with five possible targets,
 * the identity strings, and access to the clipboard ring. File and stream are served from level 1,
 * the status bar, text edit and messenger from level 2. The strings are plain settings to be
 * filled early, as log notes and the translation path are built from them. Clipboard calls go
 * straight to the ring, whose changes come back as clipboardChanged().
 */
#pragma once
// The program's application object: identity, message level and message sinks.
#include "qzovclipring.h"
#include "qzovmessage.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <cstdio>

class QAction;
class QFile;
class QStatusBar;
class QTextEdit;
class QTranslator;
class QZOVMessenger;

class QZOVApplication : public QApplication, public QZOVMessageSink
{
    Q_OBJECT
public:
    QZOVApplication(int &argc, char **argv);
    ~QZOVApplication() override;

    static QZOVApplication *instance();

    QString fullName() const;
    QString internalName() const { return m_internalName; }
    QString version() const { return m_version; }
    QString versionSuffix() const { return m_versionSuffix; }
    QString versionNote() const { return m_versionNote; }
    // Must be set before loadTranslation(), which builds the resource name from it.
    void setInternalName(const QString &s) { m_internalName = s; }
    // Version, suffix and note appear in the log notes, so they should be set before a log is
    // attached; reopenLogs() writes the notes again after a change.
    void setVersion(const QString &s) { m_version = s; }
    void setVersionSuffix(const QString &s) { m_versionSuffix = s; }
    void setVersionNote(const QString &s) { m_versionNote = s; }

    // Routes one message to every attached sink that the level admits.
    void message(const QString &text, bool newline) override;
    void setMessageLevel(int level) override { m_messageLevel = level; }
    int messageLevel() const { return m_messageLevel; }

    void setLogFile(const QString &fileName);
    void setLogStream(FILE *stream);
    void setLogStatusBar(QStatusBar *bar);
    void setLogTextEdit(QTextEdit *edit);
    void removeLogFile(const QString &fileName);
    void removeLogStream(FILE *stream);
    void removeLogStatusBar(QStatusBar *bar);
    void removeLogTextEdit(QTextEdit *edit);
    void closeLogs();
    void reopenLogs() override;

    QString openLogNote() const;
    QString closeLogNote() const;

    void setLogMessenger(QZOVMessenger *messenger);
    void removeLogMessenger(QZOVMessenger *messenger);
    void createMessenger(QWidget *parent = nullptr);
    QZOVMessenger *messenger() const { return m_messengerWindow; }

    // Installs the translator and loads ":/<internal name>_<de|jp|en>" for
    // the given language (the system's when unspecified); false when missing.
    bool loadTranslation(QLocale::Language language = QLocale::system().language());

    // Clipboard ring.
    QZOVClipRing &clipRing() { return m_ring; }
    // The index runs from 0 to clipboardCount() - 1; the clipboard display checks it before
    // calling.
    QZOVClipboard &clipboardEntry(int n) { return m_ring.at(n); }
    // last() is an index, so a value of 2 means three entries.
    int clipboardCount() const { return m_ring.last() + 1; }
    int currentClipboardIndex() const { return m_ring.currentIndex(); }
    QZOVClipboard &currentClipboard() { return m_ring.current(); }
    QZOVClipboard &clipboardAt(int flags);
    void notifyClipboardDataChanged() { m_ring.notifyDataChanged(); }

    virtual bool isSupportedFile(const QString &path);
    virtual QAction *openAction() { return nullptr; }

public slots:
    virtual void doPreferencesDialog() {}
    virtual void doClipboardDialog() {}
    virtual void showAboutMessage();
    virtual void helpApplication();
    void helpIdentifier(const QString &) {}
    void helpIdentifierPage(const QString &) {}
    void helpKeyword(const QString &) {}
    void showMessenger();
    void closeActiveWindow();
    void setCurrentClipboardIndex(int n) { m_ring.setCurrent(n); }

signals:
    void clipboardChanged();
    void prefsChanged();

protected:
    void writeLogFile(const QString &text, bool newline);
    void writeLogStream(const QString &text, bool newline);
    void writeStatusBar(const QString &text, bool newline);
    void writeTextEdit(const QString &text, bool newline);
    void writeMessenger(const QString &text, bool newline);

private:
    // Owned: created by setLogFile() and deleted by removeLogFile().
    QFile *m_logFile = nullptr;
    // Borrowed from the caller, who must keep it open until it is removed here.
    FILE *m_logStream = nullptr;
    // The three widgets belong to others and may be destroyed at any time; the guarded pointers
    // then turn null and the write functions skip them.
    QPointer<QStatusBar> m_statusBar;
    QPointer<QTextEdit> m_logTextEdit;
    QPointer<QZOVMessenger> m_messenger;
    // By default all attached sinks receive messages.
    int m_messageLevel = 2;
    QString m_internalName, m_version, m_versionSuffix, m_versionNote;
    QZOVClipRing m_ring;
    QTranslator *m_translator = nullptr;
    // The window made by createMessenger() and deleted with the application; m_messenger above is
    // whichever messenger currently takes the log.
    QZOVMessenger *m_messengerWindow = nullptr;
};
