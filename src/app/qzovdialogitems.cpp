/*
 * Implements items that save and restore their state, and a file filter item with one name and one
 * remembered path per filter. readSettings() and writeSettings() lead into the virtual
 * exchangeSettings(), where a subclass calls the base version and then asks checkSettingsClass()
 * before touching its own keys. The static helpers replace stored values of an unfit type by
 * defaults. Filter indexes run from 0, and the lists of filters, names and paths are kept
 * parallel.
 */
#include "qzovdialogitems.h"

#include "qzovmessage.h"
#include "qzovsettings.h"

#include <QCoreApplication>
#include <QFileInfo>

QZOVDialogItem::QZOVDialogItem(QObject *parent, const QString &key) : QObject(parent), m_key(key) {}

// The base has nothing to update and hands the flag back; subclasses do their work in an override.
int QZOVDialogItem::refresh(int flag)
{
    return flag;
}

void QZOVDialogItem::exchangeSettings(int mode)
{
    // Only writing has an effect here. metaObject() is virtual, so the name stored is that of the
    // actual subclass, not of this base.
    if (mode == 1 && checkSettingsClass(mode))
        QZOVSettings::setValue(m_key + QStringLiteral("/class"), QString::fromLatin1(metaObject()->className()));
}

// An empty key refuses both modes. Reading also needs a stored class name equal to this object's:
// a missing name fails silently, a different one posts a warning.
bool QZOVDialogItem::checkSettingsClass(int mode)
{
    if (m_key.isEmpty())
        return false;
    // Writing needs no match, as the base exchange replaces the stored class name with this
    // object's own.
    if (mode != 0)
        return true;
    const QString classKey = m_key + QStringLiteral("/class");
    if (!QZOVSettings::contains(classKey))
        return false;
    const QString stored = QZOVSettings::value(classKey).toString();
    const QString own = QString::fromLatin1(metaObject()->className());
    if (stored == own)
        return true;
    postMessage(QCoreApplication::translate("QZOVDialogItem",
                                            "[WARNING] Failed to read %1 settings with key %2 into %3 object.")
                    .arg(stored, m_key, own),
                true);
    return false;
}

void QZOVDialogItem::readSettings()
{
    exchangeSettings(0);
    // Runs even when the guard refused the read, so the widgets then show the values held before.
    refresh(1);
}

void QZOVDialogItem::writeSettings()
{
    exchangeSettings(1);
}

void QZOVDialogItem::OnSelect()
{
    refresh(1);
    emit triggered();
}

// The text "12" gives 12, while "12a", a missing key or a stored double gives the default.
int QZOVDialogItem::settingsInt(const QString &key, int defaultValue)
{
    const QVariant stored = QZOVSettings::value(key);
    bool ok = false;
    int value = 0;
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QString: // the text format gives numbers back as text
        value = stored.toInt(&ok);
        break;
    default:
        break;
    }
    return ok ? value : defaultValue;
}

QString QZOVDialogItem::settingsString(const QString &key, const QString &defaultValue)
{
    const QVariant stored = QZOVSettings::value(key);
    // A missing key yields an invalid variant, whose type is not QString, so it too ends in the
    // default.
    return stored.typeId() == QMetaType::QString ? stored.toString() : defaultValue;
}

QStringList QZOVDialogItem::settingsStringList(const QString &key, const QStringList &defaultValue)
{
    // Has to be asked first: a missing key and a stored empty list both read as an invalid value,
    // and only the former means the default.
    if (!QZOVSettings::contains(key))
        return defaultValue;
    const QVariant stored = QZOVSettings::value(key);
    switch (stored.typeId()) {
    case QMetaType::QStringList:
        return stored.toStringList();
    case QMetaType::QString:
        // The text format keeps a list of one as a plain string.
        return {stored.toString()};
    case QMetaType::UnknownType:
        // ... and an empty list as an invalid value.
        return {};
    case QMetaType::QVariantList: {
        QStringList list;
        for (const QVariant &item : stored.toList()) {
            // A single entry that is no string discards the whole list, not just that entry.
            if (item.typeId() != QMetaType::QString)
                return defaultValue;
            list.append(item.toString());
        }
        return list;
    }
    default:
        return defaultValue;
    }
}

QZOVFileFilter::QZOVFileFilter(QObject *parent, const QStringList &filters, const QStringList &names,
                               const QString &key, int index)
    : QZOVDialogItem(parent, key), m_index(index), m_filters(filters)
{
    // An index out of range selects the last filter; with no filters at all it becomes -1.
    if (!isValidIndex(m_index))
        m_index = count() - 1;
    // Missing names are filled with "Unknown" and surplus ones ignored, so that each filter has
    // exactly one name.
    for (int i = 0; i < count(); ++i)
        m_names.append(i < names.size() ? names.at(i) : QObject::tr("Unknown"));
    for (int i = 0; i < count(); ++i)
        m_paths.append(QString());
}

void QZOVFileFilter::exchangeSettings(int mode)
{
    QZOVDialogItem::exchangeSettings(mode);
    // Asked again because the base version does not report its result. When a read is refused,
    // index and paths stay as they were.
    if (!checkSettingsClass(mode))
        return;
    const QString indexKey = settingsKey() + QStringLiteral("/index");
    const QString pathsKey = settingsKey() + QStringLiteral("/paths");
    if (mode == 0) {
        m_index = settingsInt(indexKey, m_index);
        m_paths = settingsStringList(pathsKey, m_paths);
        // The list may have been stored with another number of filters. Three stored paths for
        // five filters gain two empty ones; seven lose the last two.
        while (m_paths.size() > m_filters.size())
            m_paths.removeLast();
        while (m_paths.size() < m_filters.size())
            m_paths.append(QString());
    } else {
        QZOVSettings::setValue(indexKey, m_index);
        QZOVSettings::setValue(pathsKey, m_paths);
    }
}

// A negative index keeps the present one, and one too large selects the last: with four filters, 9
// becomes 3.
void QZOVFileFilter::setIndex(int index)
{
    if (index >= 0)
        m_index = index;
    if (!isValidIndex(m_index))
        m_index = count() - 1;
}

QString QZOVFileFilter::entry(int index) const
{
    // The name "Fonts" with the filter "*.ttf *.otf" gives "Fonts (*.ttf *.otf)". The index must
    // be valid, as at() does no recovery.
    return QStringLiteral("%1 (%2)").arg(m_names.at(index), m_filters.at(index));
}

QString QZOVFileFilter::dialogFilter() const
{
    QStringList entries;
    for (int i = 0; i < count(); ++i)
        entries.append(entry(i));
    // Qt's file dialogs expect two semicolons between filters.
    return entries.join(QStringLiteral(";;"));
}

QString QZOVFileFilter::selectedFilter() const
{
    return isValidIndex(m_index) ? entry(m_index) : QString();
}

// Empty text means the current filter. No match gives -1, which filterPath() and setFilterPath()
// take for the current filter, so callers should test for it first.
int QZOVFileFilter::indexOfFilter(const QString &filterText) const
{
    if (filterText.isEmpty())
        return m_index;
    for (int i = 0; i < count(); ++i) {
        if (entry(i) == filterText)
            return i;
    }
    return -1;
}

QString QZOVFileFilter::filterPath(int index) const
{
    if (index == -1)
        index = m_index;
    // Any index still out of range gives an empty string rather than an error.
    return isValidIndex(index) && index < m_paths.size() ? m_paths.at(index) : QString();
}

void QZOVFileFilter::setFilterPath(const QString &path, int index)
{
    // Handled before the range check below, which would reject -2 and store nothing.
    if (index == -2) {
        for (QString &stored : m_paths)
            stored = path;
        return;
    }
    if (index == -1)
        index = m_index;
    if (isValidIndex(index) && index < m_paths.size())
        m_paths[index] = path;
}

bool QZOVFileFilter::accepts(const QString &fileName) const
{
    // Without a valid current filter there is nothing to test against, so every name passes.
    if (!isValidIndex(m_index))
        return true;
    // Reduces the filter to bare lower-case suffixes: "*.TTF *.otf" becomes "ttf" and "otf", and
    // "*.*" becomes "*", which matches any suffix below.
    const QStringList patterns = m_filters.at(m_index)
                                     .simplified()
                                     .remove(QStringLiteral("*."))
                                     .toLower()
                                     .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Takes only what follows the last dot, so "a.tar.gz" is tested as "gz".
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // A name without a suffix is accepted under any filter.
    if (suffix.isEmpty() || patterns.isEmpty())
        return true;
    return patterns.contains(QStringLiteral("*")) || patterns.contains(suffix);
}
