/*
 * Asks for paths, checks them and hands them out: input paths through a cursor, output paths one
 * at a time. beginPaths() resets the cursor and calls the virtual advancePath(), which a subclass
 * overrides to supply entries; nextPath() then counts the entry or returns 0 at the end. The
 * dialog selector opens its dialog inside the first advancePath(), while a collector runs such a
 * selector and takes its paths through addEntry(). Flags, start path and filter are shared state,
 * and refresh() copies the start path to the current one after a change.
 */
#include "qzovpathselector.h"

#include "pivraapplication.h"
#include "pivrafiledialogs.h"
#include "qzovpathfunctions.h"
#include "qzovsettings.h"

#include <QApplication>
#include <QLineEdit>
#include <memory>

QZOVPathSelector::QZOVPathSelector(QObject *parent, QZOVFileFilter *filter, int flags, const QString &key,
                                   const QString &startPath)
    : QZOVDialogItem(parent, key), m_flags(flags), m_startPath(startPath), m_filter(filter), m_ownsFilter(!filter)
{
}

QZOVPathSelector::~QZOVPathSelector()
{
    if (m_ownsFilter)
        delete m_filter;
}

// Replaces m_filter without deleting a former one, so call it only while there is none, as the
// constructors here do after passing a null filter.
void QZOVPathSelector::createFilter(const QStringList &patterns, const QStringList &names)
{
    // A selector without settings gives its filter none either.
    const QString key = settingsKey().isEmpty() ? QString() : settingsKey() + QStringLiteral("/filter");
    m_filter = new QZOVFileFilter(this, patterns, names, key, 0);
    m_ownsFilter = true;
}

PivraFileDialogs *QZOVPathSelector::fileDialogs()
{
    if (auto *app = qobject_cast<PivraApplication *>(QCoreApplication::instance()))
        return app->fileDialogs();
    static PivraFileDialogs platform;
    return &platform;
}

QWidget *QZOVPathSelector::dialogParent()
{
    return QApplication::activeWindow();
}

int QZOVPathSelector::refresh(int flag)
{
    m_currentPath = m_startPath;
    m_selectedPath = m_currentPath;
    return flag;
}

void QZOVPathSelector::exchangeSettings(int mode)
{
    QZOVDialogItem::exchangeSettings(mode);
    if (!checkSettingsClass(mode))
        return;
    // A filter that was passed in is not loaded or saved here; only an owned one is.
    if (m_ownsFilter && m_filter) {
        if (mode == 0)
            m_filter->readSettings();
        else
            m_filter->writeSettings();
    }
    const QString key = settingsKey() + QStringLiteral("/startpath");
    if (mode == 0)
        m_startPath = settingsString(key, m_startPath);
    else
        QZOVSettings::setValue(key, m_startPath);
}

int QZOVPathSelector::entryCount() const
{
    return -1;
}

// With apply, the selection is cleared while the old mode still holds, then the paths are
// refreshed under the new flags. Without it only the flags word is stored.
void QZOVPathSelector::setFlags(int flags, bool apply)
{
    if (!apply) {
        m_flags = flags;
        return;
    }
    if (flags == m_flags)
        return;
    setAllSelected(false, 0);
    m_flags = flags;
    m_currentPath.clear();
    refresh(1);
}

// The mode is a number in the low two bits, not separate flags: adding AllPaths (2) to
// SelectedPaths (1) would give 3, which is neither. Change the mode through setFlags() with
// ModeMask cleared, as indexOf() does.
void QZOVPathSelector::addFlags(int bits, bool apply)
{
    if ((m_flags & bits) != bits)
        setFlags(m_flags | bits, apply);
}

void QZOVPathSelector::removeFlags(int bits, bool apply)
{
    if (m_flags & bits)
        setFlags(m_flags & ~bits, apply);
}

void QZOVPathSelector::storeFilterPath()
{
    if (!m_filter || !(m_flags & PerFilterPath))
        return;
    m_filter->setIndex(-1);
    if (!m_currentPath.isEmpty())
        m_filter->setFilterPath(m_currentPath, -1);
}

// An empty path, as from a cancelled dialog, clears the output path but keeps the start path, so
// the next dialog still opens at the last place.
void QZOVPathSelector::setStartPath(const QString &path)
{
    if (path.isEmpty()) {
        m_selectedPath.clear();
        return;
    }
    m_startPath = path;
    refresh(1);
    storeFilterPath();
}

void QZOVPathSelector::clearPath()
{
    m_startPath.clear();
    refresh(1);
    storeFilterPath();
}

// Runs a whole iteration, which for QZOVPathSelStandard means opening its dialog. The last
// positive count is kept because nextPath() gives 0 at the end.
int QZOVPathSelector::pathCount()
{
    int count = 0;
    for (beginPaths(); nextPath() > 0; advancePath())
        count = m_entryCount;
    return count;
}

void QZOVPathSelector::beginPaths()
{
    m_entryCount = 0;
    m_entryIndex = -1;
    m_currentEntry.clear();
    if (mode() == AllPaths)
        setAllSelected(true, 1);
    advancePath();
}

// Each call on a valid entry raises the count, so call it once per step: three entries give 1, 2,
// 3 and then 0.
int QZOVPathSelector::nextPath()
{
    if (m_entryIndex < 0)
        m_entryCount = 0;
    else
        ++m_entryCount;
    return m_entryCount;
}

void QZOVPathSelector::advancePath()
{
    m_entryIndex = -1;
    m_currentEntry.clear();
}

QString QZOVPathSelector::currentEntry() const
{
    return m_currentEntry;
}

// Returns an empty string when the check fails. In modes other than SinglePath the path is checked
// as a folder. A trailing slash is cut, so /data/ becomes /data.
QString QZOVPathSelector::outputPath(bool)
{
    QString path = m_selectedPath;
    if (!path.isEmpty()) {
        const bool folder = mode() != SinglePath;
        const int status = checkPath(path, folder, folder, false);
        if (status != PathOk) {
            reportPathError(path, status, m_flags & ReportPathErrors);
            path.clear();
        }
    }
    // The root folder keeps its one slash.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Restarts the iteration and takes its first entry, so it must not be called inside a running loop
// over the same selector.
QString QZOVPathSelector::currentPath()
{
    beginPaths();
    return nextPath() > 0 ? currentEntry() : QString();
}

void QZOVPathSelector::browseOutputPath()
{
    // Only bit 0 goes on: SelectedPaths (1) asks for a folder, while SinglePath (0) and AllPaths
    // (2) ask for a file. The filter is borrowed, so a choice made in the dialog stays with this
    // selector.
    QZOVPathSelStandard ask(nullptr, m_filter, m_flags & 1, QString(), m_startPath);
    setStartPath(ask.outputPath(false));
}

void QZOVPathSelector::selectAll()
{
    if (mode() == SelectedPaths || mode() == AllPaths) {
        setAllSelected(false, 1);
        setAllSelected(true, 1);
    }
    refresh(1);
}

void QZOVPathSelector::deselect()
{
    if (mode() != AllPaths)
        setAllSelected(false, 1);
    refresh(1);
}

void QZOVPathSelector::setAllSelected(bool on, int how)
{
    if (how != 0 && how != 1)
        return;
    if (on && mode() == SinglePath)
        return;
    m_allSelected = on;
}

void QZOVPathSelector::addPath(const QString &, bool apply)
{
    if (apply)
        refresh(1);
}

bool QZOVPathSelector::addPaths(QZOVPathSelector *, bool apply)
{
    if (apply)
        refresh(1);
    return false;
}

void QZOVPathSelector::editEntries(int, const QString &, bool apply)
{
    if (apply)
        refresh(1);
}

bool QZOVPathSelector::addSavePath(QZOVPathSelector *, bool, bool apply)
{
    if (apply)
        refresh(1);
    return false;
}

void QZOVPathSelector::OnSave()
{
    browseOutputPath();
    emit triggered();
}

QZOVPathSelStandard::QZOVPathSelStandard(QObject *parent, const QStringList &patterns, const QStringList &names,
                                         int flags, const QString &key, const QString &startPath)
    : QZOVPathSelector(parent, nullptr, flags, key, startPath)
{
    createFilter(patterns, names);
    refresh(1);
}

QZOVPathSelStandard::QZOVPathSelStandard(QObject *parent, QZOVFileFilter *filter, int flags, const QString &key,
                                         const QString &startPath)
    : QZOVPathSelector(parent, filter, flags, key, startPath)
{
    refresh(1);
}

int QZOVPathSelStandard::refresh(int flag)
{
    m_currentPath = m_startPath;
    return flag;
}

// Index -1 means no iteration is under way, so the dialog opens; further calls only step through
// m_chosen. With two files the index runs 0, 1, then 2 is out of range and the base resets it to
// -1. Another call after that would open the dialog again.
void QZOVPathSelStandard::advancePath()
{
    if (m_entryIndex == -1) {
        bool found = false;
        QString start = dialogStartPath(m_currentPath, &found);
        if (found)
            start = m_currentPath;
        const QString filterText = m_filter ? m_filter->dialogFilter() : QString();
        QString selected = m_filter ? m_filter->selectedFilter() : QString();
        QString *selectedArg = m_filter ? &selected : nullptr;
        if (mode() != SinglePath) {
            m_chosen = fileDialogs()->getOpenFileNames(dialogParent(), QString(), start, filterText, selectedArg);
        } else {
            const QString name =
                fileDialogs()->getOpenFileName(dialogParent(), QString(), start, filterText, selectedArg);
            m_chosen = name.isEmpty() ? QStringList() : QStringList{name};
        }
        // A cancelled dialog leaves start path and filter as they were, and the empty list ends
        // the iteration below.
        if (!m_chosen.isEmpty()) {
            if (m_filter)
                m_filter->setIndex(m_filter->indexOfFilter(selected));
            m_startPath = m_chosen.first();
            refresh(1);
        }
    }
    ++m_entryIndex;
    if (m_entryIndex >= 0 && m_entryIndex < m_chosen.size())
        m_currentEntry = m_chosen.at(m_entryIndex);
    else
        QZOVPathSelector::advancePath();
}

QString QZOVPathSelStandard::outputPath(bool confirmOverwrite)
{
    bool found = false;
    QString start = dialogStartPath(m_currentPath, &found);
    QString chosen;
    if (mode() != SinglePath) {
        chosen = fileDialogs()->getExistingDirectory(dialogParent(), QString(), start, QFileDialog::ShowDirsOnly);
    } else {
        if (found)
            start = m_currentPath;
        const QString filterText = m_filter ? m_filter->dialogFilter() : QString();
        QString selected = m_filter ? m_filter->selectedFilter() : QString();
        const QFileDialog::Options options =
            confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
        chosen = fileDialogs()->getSaveFileName(dialogParent(), QString(), start, filterText,
                                                m_filter ? &selected : nullptr, options);
        if (!chosen.isEmpty() && m_filter)
            m_filter->setIndex(m_filter->indexOfFilter(selected));
    }
    if (chosen.isEmpty())
        return QString();
    // The base method checks m_selectedPath, so the choice must be stored there before it is
    // called.
    m_startPath = chosen;
    m_selectedPath = chosen;
    refresh(1);
    return QZOVPathSelector::outputPath(confirmOverwrite);
}

QZOVPathCollector::QZOVPathCollector(QObject *parent, const QStringList &patterns, const QStringList &names,
                                     int flags, const QString &key, const QString &startPath)
    : QZOVPathSelector(parent, nullptr, flags, key, startPath)
{
    createFilter(patterns, names);
}

void QZOVPathCollector::exchangeSettings(int mode)
{
    QZOVPathSelector::exchangeSettings(mode);
    if (!checkSettingsClass(mode))
        return;
    const QString key = settingsKey() + QStringLiteral("/paths");
    if (mode == 0) {
        // The old entries go first so that reading twice does not join two lists. Each addEntry()
        // also moves the start path, which ends at the last stored entry.
        editEntry(QString(), RemoveAll);
        for (const QString &path : settingsStringList(key, {}))
            addEntry(path);
        return;
    }
    const int flags = m_flags;
    // AllPaths makes beginPaths() select every entry, so it is set for the write and the former
    // flags return afterwards: 0x101 becomes 0x102 and then 0x101 again.
    setFlags((flags & ~ModeMask) | AllPaths, true);
    QStringList paths;
    for (beginPaths(); nextPath() > 0; advancePath())
        paths.append(currentEntry());
    QZOVSettings::setValue(key, paths);
    setFlags(flags, true);
}

// Only moves the start path; a subclass keeps the entry itself and then calls this.
bool QZOVPathCollector::addEntry(const QString &path)
{
    if (path.isEmpty())
        return false;
    m_startPath = path;
    return true;
}

bool QZOVPathCollector::offerEntry(const QString &path, bool checkFilter)
{
    if (checkFilter && m_filter && !m_filter->accepts(path))
        return false;
    return addEntry(path);
}

void QZOVPathCollector::addPath(const QString &path, bool apply)
{
    offerEntry(path, true);
    if (apply)
        refresh(1);
}

bool QZOVPathCollector::addPaths(QZOVPathSelector *source, bool apply)
{
    std::unique_ptr<QZOVPathSelStandard> ask;
    // Paths from the collector's own dialog skip the filter test, since that dialog already
    // offered the filter; those of a given source must pass it.
    const bool checkFilter = source != nullptr;
    if (!source) {
        ask = std::make_unique<QZOVPathSelStandard>(this, m_filter, m_flags & 1, QString(), m_startPath);
        source = ask.get();
    }
    bool taken = false;
    for (source->beginPaths(); source->nextPath() > 0; source->advancePath()) {
        if (offerEntry(source->currentEntry(), checkFilter))
            taken = true;
    }
    if (apply)
        refresh(1);
    return taken;
}

bool QZOVPathCollector::addSavePath(QZOVPathSelector *source, bool confirmOverwrite, bool apply)
{
    std::unique_ptr<QZOVPathSelStandard> ask;
    const bool checkFilter = source != nullptr;
    if (!source) {
        // SinglePath makes this ask for a file name even when the collector's mode would ask for a
        // folder. A cancelled dialog yields an empty path, which addEntry() refuses.
        ask = std::make_unique<QZOVPathSelStandard>(this, m_filter, SinglePath, QString(), m_startPath);
        source = ask.get();
    }
    const bool taken = offerEntry(source->outputPath(confirmOverwrite), checkFilter);
    if (apply)
        refresh(1);
    return taken;
}

void QZOVPathCollector::editEntries(int type, const QString &path, bool apply)
{
    if (type >= KeepSelected && type <= RemoveAll)
        editEntry(path, type);
    if (apply)
        refresh(1);
}

// Uses the shared cursor and flags, so it would break a running loop over this collector. Returns
// -1 when no entry matches.
int QZOVPathCollector::indexOf(const QString &path)
{
    const int flags = m_flags;
    setFlags((flags & ~ModeMask) | AllPaths, true);
    int position = -1;
    int i = 0;
    for (beginPaths(); nextPath() > 0; advancePath(), ++i) {
        if (currentEntry() == path) {
            position = i;
            break;
        }
    }
    setFlags(flags, true);
    return position;
}

void QZOVPathCollector::editEntry(const QString &, int) {}

void QZOVPathCollector::OnBrowse()
{
    if (addPaths(nullptr, true))
        emit triggered();
}

void QZOVPathCollector::OnRemove()
{
    editEntries(RemoveSelected, QString(), true);
    emit triggered();
}

void QZOVPathCollector::OnClear()
{
    editEntries(RemoveAll, QString(), true);
    emit triggered();
}

void QZOVPathCollector::browseSavePath()
{
    addSavePath(nullptr, false, true);
    emit triggered();
}

QZOVPathColEdit::QZOVPathColEdit(QObject *parent, QLineEdit *lineEdit, const QStringList &patterns,
                                 const QStringList &names, int flags, const QString &key, const QString &startPath)
    : QZOVPathCollector(parent, patterns, names, flags, key, startPath), m_lineEdit(lineEdit)
{
    // The field only shows the path; the buttons choose it.
    if (m_lineEdit)
        m_lineEdit->setEnabled(false);
    refresh(1);
}

QString QZOVPathColEdit::shownPath() const
{
    return m_lineEdit ? m_lineEdit->text() : QString();
}

int QZOVPathColEdit::entryCount() const
{
    return shownPath().isEmpty() ? 0 : 1;
}

// The field holds one entry at most: the first call may yield it with index 0, the next ends the
// iteration. A path that fails the check is treated as no entry.
void QZOVPathColEdit::advancePath()
{
    if (!m_lineEdit || m_entryIndex != -1) {
        QZOVPathSelector::advancePath();
        return;
    }
    const QString text = shownPath();
    const int status = checkPath(text, true, false, false);
    if (status == PathOk) {
        m_entryIndex = 0;
        m_currentEntry = text;
        return;
    }
    if (!text.isEmpty())
        reportPathError(text, status, m_flags & ReportPathErrors);
    QZOVPathSelector::advancePath();
}

bool QZOVPathColEdit::addEntry(const QString &path)
{
    if (m_lineEdit && !path.isEmpty() && path != m_lineEdit->text())
        m_lineEdit->setText(path);
    return QZOVPathCollector::addEntry(path);
}

int QZOVPathColEdit::indexOf(const QString &path)
{
    return !path.isEmpty() && shownPath() == path ? 0 : -1;
}

// The one entry counts as selected, so RemoveSelected and RemoveAll both clear it; RemovePath
// needs an exact match and KeepSelected changes nothing.
void QZOVPathColEdit::editEntry(const QString &path, int type)
{
    if (!m_lineEdit)
        return;
    const QString text = m_lineEdit->text();
    if ((type == RemovePath && text == path) || ((type == RemoveSelected || type == RemoveAll) && !text.isEmpty()))
        m_lineEdit->clear();
}
