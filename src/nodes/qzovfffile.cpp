/*
 * Holds an open file's path, changed flag and last-change selection, and tells listeners about
 * them. An edit arrives in setChanged, which records the place, emits the signals and raises the
 * changed flag. Saving goes through checkAccess, which tests access, moves the path and stores;
 * saveAs wraps it and restores the old path after a failed store. setFilePath itself emits
 * nothing, so its callers send filePathChanged.
 */
#include "qzovfffile.h"

#include "qzovfilehelpers.h"
#include "qzovmessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QZOVffFile::QZOVffFile(const QString &filePath, int accessFlags)
    : QZOVffNode(nullptr, nullptr, accessFlags)
{
    setFileNode(this);
    // Not virtual yet from here, which is what a constructor wants.
    QZOVffFile::setFilePath(filePath);
}

QZOVffFile::~QZOVffFile()
{
    delete m_lastChange;
    delete m_second;
    delete m_third;
}

void QZOVffFile::setFilePath(const QString &path)
{
    m_filePath = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    m_localFilePath = QFile::encodeName(m_filePath);
}

QString QZOVffFile::fileName() const
{
    return QFileInfo(m_filePath).fileName();
}

int QZOVffFile::fileType() const
{
    return m_fileKind;
}

// Nonzero flags set on the node itself win. Otherwise the file is probed on each call, 2 before 1,
// so the answer can change while the file is open.
int QZOVffFile::accessFlags() const
{
    int own = QZOVffNode::accessFlags();
    if (own)
        return own;
    if (fileAccessible(m_filePath, 2))
        return 2;
    if (fileAccessible(m_filePath, 1))
        return 1;
    return 0;
}

void QZOVffFile::setChanged(const QByteArray &path)
{
    QZOVffNode::setChanged(path);
    if (!signalsBlocked())
        postMessage(tr("[NOTE] \"%1\" has been changed at \"%2\".").arg(fileName(), QString::fromLatin1(path)), true);
    // Has to precede the signals: the selection is created on first use, and m_lastChange is null
    // until then.
    setLastChange(path, -1, -1);
    emit formatChanged(m_lastChange->nodepath());
    emit formatChanged();
    markChanged();
    ensureLoaded();
}

QZOVffSelection *QZOVffFile::lastChangeSelection()
{
    return m_lastChange;
}

QZOVffSelection *QZOVffFile::secondSelection()
{
    return m_second;
}

QZOVffSelection *QZOVffFile::thirdSelection()
{
    return m_third;
}

void QZOVffFile::markChanged()
{
    if (!m_fileChanged) {
        m_fileChanged = true;
        emit changedFlagChanged();
    }
}

void QZOVffFile::clearChanged()
{
    if (m_fileChanged) {
        m_fileChanged = false;
        emit changedFlagChanged();
    }
}

void QZOVffFile::addAttribute(const char *word)
{
    if (!word)
        return;
    if (!m_attributes.isEmpty())
        m_attributes += ',';
    m_attributes += word;
}

void QZOVffFile::clearAttributes()
{
    m_attributes.clear();
}

bool QZOVffFile::hasAttribute(const char *word) const
{
    return word && m_attributes.contains(word);
}

void QZOVffFile::setLastChange(const QByteArray &path, int first, int last)
{
    if (!m_lastChange)
        m_lastChange = new QZOVffSelection();
    m_lastChange->set(path, first, last);
}

int QZOVffFile::close()
{
    QZOVffNode::unloadChildren();
    setStatus(1);
    return 1;
}

// Does more than check: once access is granted it also stores the tree. A refused path leaves
// m_filePath as it was.
int QZOVffFile::checkAccess(const QString &newPath)
{
    if (!fileAccessible(newPath, 2)) {
        postMessage(tr("[ERROR] File \"%1\" access denied.").arg(newPath), true);
        setStatus(2);
        return status();
    }
    // Absolute forms are compared, so a relative spelling of the current path is no move.
    const bool moved = QFileInfo(newPath).absoluteFilePath() != m_filePath;
    if (moved) {
        // An existing file at the new path stays until a complete new file
        // replaces it; deleting it first would lose it if the save failed.
        setFilePath(newPath);
        ensureLoaded();
    }
    storeIfLoaded();
    if (moved)
        emit filePathChanged();
    return status();
}

int QZOVffFile::saveAs(const QString &path)
{
    const QString old = m_filePath;
    const int rc = checkAccess(path);
    // After a refused path there is nothing to undo. After a failed store listeners get
    // filePathChanged twice, first for the new path, then for the old.
    if (m_filePath != old && storeFailed()) {
        setFilePath(old);
        emit filePathChanged();
    }
    return rc;
}
