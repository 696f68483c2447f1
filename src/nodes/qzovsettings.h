#pragma once
// The program-wide settings store: one QSettings of the native format in the
// user scope, opened on first use, and the exchange operations that store or
// load a widget's state or a settings record with one routine per direction.
#include <QString>
#include <QVariant>

class QAbstractButton;
class QMainWindow;
class QSettings;
class QSpinBox;
class QSplitter;
class QTabBar;
class QTabWidget;
class QWidget;

class QZOVSettings
{
public:
    static bool contains(const QString &key);
    // The stored value with the type it was stored with; the default only
    // when the key is absent.
    static QVariant value(const QString &key, const QVariant &defaultValue = QVariant());
    static void setValue(const QString &key, const QVariant &value);
    // The stored value as int; the default when the key is absent or holds
    // no integer that fits.
    static int intValue(const QString &key, int defaultValue);
    // The stored value as a length; the default when the key is absent or
    // holds no number that stays finite in single precision, the precision
    // of the outlines and records lengths go into.
    static double lengthValue(const QString &key, double defaultValue);
    static void clear();
    // Writes pending changes out now; a store that cannot take them is
    // reported as an error message. Returns whether the store is sound.
    static bool sync();
    // Writes pending changes out (reporting a failure as sync does); the
    // next operation opens the store again.
    static void release();

    // In every exchange, write true stores and false loads; loading keeps
    // the current state where the store has nothing.
    static void exchangeGeometry(const QString &key, QWidget *window, bool write);
    static void exchangeState(const QString &key, QMainWindow *window, bool write);
    static void exchangeSplitter(const QString &key, QSplitter *splitter, bool write);
    static void exchange(const QString &key, QSpinBox *spinBox, bool write);
    static void exchange(const QString &key, QAbstractButton *button, bool write);
    static void exchange(const QString &key, QTabWidget *tabWidget, bool write);
    static void exchange(const QString &key, QTabBar *tabBar, bool write);

    // A settings record stores and loads itself; the records belong to the
    // floors that use them, so the store takes any of them.
    template <class Record>
        requires requires(Record &record, const QString &key, bool write) { record.exchange(key, write); }
    static void exchange(const QString &key, Record &record, bool write)
    {
        record.exchange(key, write);
    }

    ~QZOVSettings();

private:
    QZOVSettings() = default;
    static QSettings *settings();

    QSettings *m_settings = nullptr;
    static QZOVSettings s_store;
};
