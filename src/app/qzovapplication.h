/*
 * Extends QApplication with name and version strings and with four message outputs: a file, a C
 * stream, a status bar and a text edit. The outputs are held side by side, so several can be
 * attached at once, one of each kind.
 */
#pragma once
// The program's application object: identity, message level and message sinks.
#include <QApplication>
#include <QPointer>
#include <QString>
#include <cstdio>

class QFile;
class QStatusBar;
class QTextEdit;

class QZOVApplication : public QApplication
{
    Q_OBJECT
public:
    // QApplication keeps using argc and argv, so both must stay valid as long as this object
    // lives.
    QZOVApplication(int &argc, char **argv);
    ~QZOVApplication() override;

    // Hides QCoreApplication::instance() so that callers get the derived type without a cast of
    // their own.
    static QZOVApplication *instance();

    QString fullName() const;
    QString internalName() const { return m_internalName; }
    QString version() const { return m_version; }
    QString versionSuffix() const { return m_versionSuffix; }
    QString versionNote() const { return m_versionNote; }
    void setInternalName(const QString &s) { m_internalName = s; }
    void setVersion(const QString &s) { m_version = s; }
    void setVersionSuffix(const QString &s) { m_versionSuffix = s; }
    void setVersionNote(const QString &s) { m_versionNote = s; }

    // Routes one message to every attached sink that the level admits.
    void message(const QString &text, bool newline);
    void setMessageLevel(int level) { m_messageLevel = level; }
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
    void reopenLogs();

    QString openLogNote() const;
    QString closeLogNote() const;

    // The base supports no path at all; a subclass has to override this to admit files.
    virtual bool isSupportedFile(const QString &path) { return false; }

protected:
    void writeLogFile(const QString &text, bool newline);
    void writeLogStream(const QString &text, bool newline);
    void writeStatusBar(const QString &text, bool newline);
    void writeTextEdit(const QString &text, bool newline);

private:
    QFile *m_logFile = nullptr;
    // Nothing resets this pointer by itself when the stream is closed elsewhere.
    FILE *m_logStream = nullptr;
    // QPointer turns null when its widget is destroyed, so the pointer has to be tested before
    // each use.
    QPointer<QStatusBar> m_statusBar;
    QPointer<QTextEdit> m_logTextEdit;
    int m_messageLevel = 2;
    QString m_internalName, m_version, m_versionSuffix, m_versionNote;
};
