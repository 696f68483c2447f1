#pragma once
// The browser's main window: for now the list of open files and the status bar
// that shows messages.
#include <QList>
#include <QMainWindow>

class QListWidget;
class QZOVffFile;

class QZOVffBrowserMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit QZOVffBrowserMainWindow(QWidget *parent = nullptr);
    ~QZOVffBrowserMainWindow() override;

    // Takes the file node; a file of the same absolute path is kept once.
    void addFile(QZOVffFile *file);
    QZOVffFile *fileOfPath(const QString &absolutePath) const;
    QList<QZOVffFile *> files() const { return m_files; }

private:
    void refresh();

    QList<QZOVffFile *> m_files;
    QListWidget *m_list;
};
