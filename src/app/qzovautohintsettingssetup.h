#pragma once
// The preferences page "Autohinting": the stem recognition switches and
// values, the key characters of the reference heights and the switch that
// autohints unhinted glyphs on save.
#include "qzovautohintsettings.h"
#include "qzovautohintsettingssetupform.h"

#include <QWidget>

class QZOVLineEdit;
class QZOVValidator;

class QZOVAutohintingSetup : public QWidget, public Ui::QZOVAutohintingSetup
{
    Q_OBJECT
public:
    explicit QZOVAutohintingSetup(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    void setSettings(const QZOVAutohintSettings &settings);
    // A field whose text does not parse, or parses outside the record's
    // range, keeps the record's value.
    void getSettings(QZOVAutohintSettings &settings) const;

    // Bits 0 to 4 only; higher bits are neither shown nor set.
    int checkedFlags() const;
    void setCheckedFlags(int flags);

    static double editDouble(QZOVLineEdit *edit, double fallback);
    static int editInteger(QZOVLineEdit *edit, int fallback);
    // A null edit is ignored.
    static void setEditDouble(QZOVLineEdit *edit, double value);
    static void setEditInteger(QZOVLineEdit *edit, int value);

    QZOVLineEdit *codeEdit(int i) const { return m_codeEdits[i]; }
    QZOVLineEdit *glyphEdit(int i) const { return m_glyphEdits[i]; }

private:
    QZOVValidator *m_codeValidator;
    QZOVValidator *m_glyphValidator;
    QZOVValidator *m_valueValidator;
    QZOVLineEdit *m_codeEdits[QZOVAutohintSettings::ReferenceCount];
    QZOVLineEdit *m_glyphEdits[QZOVAutohintSettings::ReferenceCount];
};
