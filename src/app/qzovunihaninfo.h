#pragma once
// The program's one access to the Unihan database "unihan.db" beside the
// executable, opened on first use and kept open.
#include <QObject>
#include <QString>

struct StringPairList;
struct UnihanDatabase;

// Not stored: reading gives the defaults, so the information is always on.
struct QZOVUnihanSettings {
    int flags = 1; // bit 0: Unihan information enabled
    QString path;

    bool setFlags(int value);
    bool setPath(const QString &value);
    bool operator==(const QZOVUnihanSettings &o) const { return flags == o.flags && path == o.path; }
    bool operator!=(const QZOVUnihanSettings &o) const { return !(*this == o); }
    static QZOVUnihanSettings read();
    void write() const {}
};

class QZOVUnihanInfo : public QObject
{
    Q_OBJECT
public:
    QZOVUnihanInfo();
    ~QZOVUnihanInfo() override;

    static QZOVUnihanInfo *instance();

    bool rereadSettings();
    bool isEnabled();
    bool open();
    void close();
    bool ensureOpen(bool create);
    bool isOpen() const { return m_database != nullptr; }
    // The entries of the code point (the caller frees the list's contents
    // with StringPairListFree, then the record); null without a database.
    StringPairList *lookup(uint32_t code);

    // The folder that holds "unihan.db"; the application's by default, set
    // by tests.
    void setDirectory(const QString &dir) { m_directory = dir; }

signals:
    void prefsChanged();

public slots:
    void checkPrefs();

private:
    UnihanDatabase *m_database = nullptr;
    QZOVUnihanSettings m_settings;
    QString m_directory;
};
