#pragma once
// The non-visual objects behind the file choosers of a dialog: they ask
// with the file dialogs, check what was chosen, deliver the chosen input
// paths one after another and one output path, and keep the last place in
// the settings store.
#include "qzovdialogitems.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class PivraFileDialogs;
class QLineEdit;
class QWidget;

class QZOVPathSelector : public QZOVDialogItem
{
    Q_OBJECT
public:
    enum Flags {
        SinglePath = 0,
        SelectedPaths = 1,
        AllPaths = 2,
        ModeMask = 3,
        PerFilterPath = 0x80,
        ReportPathErrors = 0x100,
    };
    // Entry edit types.
    enum EditType {
        KeepSelected = -1,
        RemovePath = 0,
        RemoveSelected = 1,
        RemoveAll = 2,
    };

    // Without a filter the selector owns the one it (or a subclass) makes.
    QZOVPathSelector(QObject *parent, QZOVFileFilter *filter, int flags, const QString &key,
                     const QString &startPath);
    ~QZOVPathSelector() override;

    int refresh(int flag) override;
    void exchangeSettings(int mode) override;

    virtual int entryCount() const;
    virtual void setFlags(int flags, bool apply);
    virtual void addFlags(int bits, bool apply);
    virtual void removeFlags(int bits, bool apply);
    virtual void setStartPath(const QString &path);
    virtual int pathCount();
    // Iteration: beginPaths(); while (nextPath() > 0) { currentEntry(); advancePath(); }
    virtual void beginPaths();
    virtual int nextPath();
    virtual void advancePath();
    virtual QString currentEntry() const;
    virtual QString outputPath(bool confirmOverwrite);
    virtual QString currentPath();
    virtual void clearPath();
    virtual void browseOutputPath();
    virtual void selectAll();
    virtual void deselect();
    virtual void setAllSelected(bool on, int how);
    virtual void addPath(const QString &path, bool apply);
    virtual bool addPaths(QZOVPathSelector *source, bool apply);
    virtual void editEntries(int type, const QString &path, bool apply);
    virtual bool addSavePath(QZOVPathSelector *source, bool confirmOverwrite, bool apply);

    int flags() const { return m_flags; }
    int mode() const { return m_flags & ModeMask; }
    const QString &startPath() const { return m_startPath; }
    const QString &selectedPath() const { return m_selectedPath; }
    QZOVFileFilter *filter() const { return m_filter; }
    bool ownsFilter() const { return m_ownsFilter; }
    bool allSelected() const { return m_allSelected; }
    int entryIndex() const { return m_entryIndex; }

public slots:
    void OnSave();

protected:
    // Makes the filter this selector owns, below the selector's key.
    void createFilter(const QStringList &patterns, const QStringList &names);
    void storeFilterPath();
    // The application's file dialogs, which a test may answer.
    static PivraFileDialogs *fileDialogs();
    static QWidget *dialogParent();

    int m_flags = 0;
    QString m_startPath;
    QString m_currentPath;
    QZOVFileFilter *m_filter = nullptr;
    bool m_ownsFilter = false;
    bool m_allSelected = false;
    int m_entryIndex = -1;
    int m_entryCount = 0;
    QString m_currentEntry;
    QString m_selectedPath;
};

// Asks with the file dialogs whenever a path is needed.
class QZOVPathSelStandard : public QZOVPathSelector
{
    Q_OBJECT
public:
    QZOVPathSelStandard(QObject *parent, const QStringList &patterns, const QStringList &names, int flags,
                        const QString &key, const QString &startPath);
    QZOVPathSelStandard(QObject *parent, QZOVFileFilter *filter, int flags, const QString &key,
                        const QString &startPath);

    int refresh(int flag) override;
    void advancePath() override;
    QString outputPath(bool confirmOverwrite) override;

    const QStringList &chosen() const { return m_chosen; }

private:
    QStringList m_chosen;
};

// Keeps chosen paths as entries, with the actions of a dialog's buttons.
class QZOVPathCollector : public QZOVPathSelector
{
    Q_OBJECT
public:
    QZOVPathCollector(QObject *parent, const QStringList &patterns, const QStringList &names, int flags,
                      const QString &key, const QString &startPath);

    void exchangeSettings(int mode) override;
    void addPath(const QString &path, bool apply) override;
    bool addPaths(QZOVPathSelector *source, bool apply) override;
    void editEntries(int type, const QString &path, bool apply) override;
    bool addSavePath(QZOVPathSelector *source, bool confirmOverwrite, bool apply) override;

    virtual bool addEntry(const QString &path);
    virtual int indexOf(const QString &path);
    virtual void editEntry(const QString &path, int type);

public slots:
    void OnBrowse();
    void OnRemove();
    void OnClear();
    void browseSavePath();

private:
    bool offerEntry(const QString &path, bool checkFilter);
};

// A collector whose one entry is shown in a line edit of the dialog.
class QZOVPathColEdit : public QZOVPathCollector
{
    Q_OBJECT
public:
    // The line edit is borrowed and may be null.
    QZOVPathColEdit(QObject *parent, QLineEdit *lineEdit, const QStringList &patterns, const QStringList &names,
                    int flags, const QString &key, const QString &startPath);

    int entryCount() const override;
    void advancePath() override;
    bool addEntry(const QString &path) override;
    int indexOf(const QString &path) override;
    void editEntry(const QString &path, int type) override;

    QLineEdit *lineEdit() const { return m_lineEdit; }

private:
    QString shownPath() const;

    // The dialog may delete its field before the selector.
    QPointer<QLineEdit> m_lineEdit;
};
