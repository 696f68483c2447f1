#pragma once
// How one field value of a font table is typed, shown as text and read back.
#include <QByteArray>
#include <QString>
#include <QValidator>

class QZOVValidator : public QValidator
{
    Q_OBJECT
public:
    enum ValueType {
        VT_NONE = 0,
        VT_TEXT = 1,          // CHAR*: free text
        VT_RAW = 2,           // CHAR[n]: 8-bit string of n bytes
        VT_CHAR = 3,
        VT_CHAR1 = 4,         // one-character code
        VT_BYTE = 5,
        VT_SHORT = 6,
        VT_CHAR2 = 7,         // two-character code
        VT_FWORD = 8,
        VT_F2DOT14 = 9,
        VT_USHORT = 10,
        VT_UFWORD = 11,
        VT_UINT24 = 12,
        VT_LONG = 13,
        VT_CHAR4 = 14,        // four-character tag
        VT_FIXED = 15,
        VT_LONGDATETIME = 16,
        VT_ULONG = 17,
        VT_FLOAT = 18,        // double limited to single precision
        VT_DOUBLE = 19,
    };

    enum ModeBits {
        MODE_DEC = 1,
        MODE_HEX = 2,
        MODE_PAIR = 4,
        MODE_SPECIAL_ZERO = 8,
        MODE_SPECIAL_MINUS1 = 16,
        MODE_SPECIAL_MAX = 32,
        MODE_SPECIAL_MASK = MODE_SPECIAL_ZERO | MODE_SPECIAL_MINUS1 | MODE_SPECIAL_MAX,
    };

    // 0 follow each validator's mode, 1 force decimal, 2 force hexadecimal.
    static int displayOverride;
    // Never cleared once set: every text must be rebuilt after a switch.
    static bool displayOverrideChanged;
    static void setDisplayOverride(int value);

    static const QString hexPrefix;
    static const QString specialText;

    explicit QZOVValidator(QObject *parent = nullptr, int type = VT_TEXT, int mode = MODE_DEC,
                           unsigned length = 0);
    // Same settings, no parent.
    explicit QZOVValidator(const QZOVValidator &other);

    QZOVValidator *copySettings(const QZOVValidator &other);

    int type() const { return m_type; }
    int mode() const { return m_mode; }
    unsigned length() const { return m_length; }
    unsigned effectiveLength() const;
    bool isChanged() const { return m_changed || displayOverrideChanged; }

    static unsigned defaultLength(int type);
    static QString typeName(int type, unsigned length);

    void range(int &lowest, int &highest) const;
    bool isSigned() const;
    bool isFloatType() const;
    bool isCodeType() const;
    bool isStringType() const;
    bool isDateType() const;
    bool isHexMode() const;
    bool isPairMode() const;
    bool isSpecialValue(int v) const;
    bool isIntInRange(int v) const;
    bool isDoubleInRange(double x) const;
    bool fitsLength(const QByteArray &bytes) const;
    bool fitsLength(const char *bytes) const;

    int textToInt(const QString &text, bool *ok = nullptr) const;
    double textToDouble(const QString &text, bool *ok = nullptr) const;
    double textToDoubleDefault(const QString &text, double stored, bool *ok = nullptr) const;
    QByteArray textToRaw(const QString &text, bool *ok = nullptr) const;
    QString intToText(int v) const;
    QString doubleToText(double x) const;
    QString rawToText(const QByteArray &bytes) const;
    QString normalizeText(const QString &text) const;

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

    bool isNumericText(const QString &text) const;
    bool isSpecialText(const QString &text) const;
    int specialTextToValue(const QString &text, bool *ok = nullptr) const;
    bool isPrintableCode(int v) const;
    int codeFromText(const QByteArray &bytes) const;
    QString stringToText(const QByteArray &bytes) const;
    bool matchesIntPattern(const QString &text) const;
    QString fixupInt(const QString &text) const;
    QString fixupString(const QString &text) const;

    static QString stripHexPrefix(const QString &text);
    static QString addHexPrefix(const QString &text);
    static int pairTextToInt(const QString &text, bool *ok = nullptr);
    static QString intToPairText(int v);
    static QString unquoteText(const QString &text);
    static bool matchesFloatPattern(const QString &text);
    static QString fixupFloat(const QString &text);

public slots:
    void setType(int type);
    void setMode(int mode);
    void setLength(unsigned length);
    void setChanged(bool changed);
    void setChanged();

private:
    QString dateText(int v) const;
    int dateTextToInt(const QString &text, bool *ok) const;

    int m_type;
    int m_mode;
    unsigned m_length;
    bool m_changed = false;
};

// Byte width of an integer value type, -1 for the others.
int valueTypeSize(int type);
// The integer value type of a width and signedness, 0 when there is none.
int valueTypeFor(int width, bool isSigned);
