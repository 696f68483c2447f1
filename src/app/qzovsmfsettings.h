#pragma once
// The SMF stroke data: the settings that locate the element and stroke files,
// the program-wide object that opens them on demand, and the elements of one
// character that the SMF glyph tool steps through.
#include <QObject>
#include <QRectF>
#include <QString>
#include <set>

struct SmfFont;
struct SmfElement;
class ZOVCodeGidList;

class QZOVSmfSettings
{
public:
    // Bit 0: the SMF tool is active.
    int flags() const { return m_flags; }
    const QString &elementPath() const { return m_elementPath; }
    const QString &strokePath() const { return m_strokePath; }

    // Each returns whether the value changed.
    bool setFlags(int flags);
    bool setElementPath(const QString &path);
    bool setStrokePath(const QString &path);
    void reset() { *this = QZOVSmfSettings(); }

    // The record under prefix + "/smf/flags", "/smf/element" and
    // "/smf/stroke"; a read keeps the current value of an absent key.
    void exchange(const QString &prefix, bool write);

    bool operator==(const QZOVSmfSettings &) const = default;

private:
    int m_flags = 0;
    QString m_elementPath;
    QString m_strokePath;
};

class QZOVSmfData : public QObject
{
    Q_OBJECT
public:
    QZOVSmfData();
    ~QZOVSmfData() override;

    // The program-wide object.
    static QZOVSmfData *instance();

    // Reads the record under "/tool/gedt/func"; true when it differed from
    // the one the files were opened with (and so replaced it).
    bool rereadSettings();
    bool isEnabled();
    // The element file's name and the ordering that flags bit 1 selects.
    QString fileDescription(int flags);
    bool open();
    void close();
    bool ensureOpen(bool create);
    bool isOpen() const { return m_smfFont != nullptr; }
    const QZOVSmfSettings &settings() const { return m_settings; }

    // The looked-up element of a character code (owned by the caller, freed
    // with smf_element_free); null when there is none.
    SmfElement *element(int code);
    // One entry (element number, character code) per use of an element of
    // the set; sortFlags 1 by code, 3 by value, both without duplicates.
    bool fillElementCodes(ZOVCodeGidList *list, const std::set<int> &elements, int sortFlags);
    // One entry (character code, character code) per character.
    bool fillCharacterCodes(ZOVCodeGidList *list, int sortFlags);

    int rememberedElement() const { return m_rememberedElement; }
    void setRememberedElement(int number) { m_rememberedElement = number; }

public slots:
    void checkPrefs();

signals:
    void prefsChanged();

private:
    template <class Visit> bool fillCodes(ZOVCodeGidList *list, int sortFlags, Visit visit);

    SmfFont *m_smfFont = nullptr;
    QZOVSmfSettings m_settings;
    int m_rememberedElement = -1;
};

// The elements of one character with the one the SMF tool shows as current.
class QZOVSmfStrokes
{
public:
    QZOVSmfStrokes() = default;
    ~QZOVSmfStrokes();
    QZOVSmfStrokes(const QZOVSmfStrokes &) = delete;
    QZOVSmfStrokes &operator=(const QZOVSmfStrokes &) = delete;

    bool load(QZOVSmfData *data, int code);
    // Steps to the element before or after the current one when apply is
    // set; returns whether a (further) step that way is possible.
    bool step(bool back, bool apply);
    bool current(int *number, QString *name, bool *canBack, bool *canForward) const;
    QRectF bounds() const;

    const SmfElement *elements() const { return m_elements; }
    int currentIndex() const { return m_currentIndex; }
    int currentNumber() const { return m_currentNumber; }

private:
    bool makeCurrent(int number);

    SmfElement *m_elements = nullptr;
    int m_currentIndex = 0;
    int m_currentNumber = -1;
};
