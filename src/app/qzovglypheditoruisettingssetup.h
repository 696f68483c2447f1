#pragma once
// The preferences page "User Interface": the glyph editor's point snap
// distance and zoom step.
#include "qzovglypheditoruisettingssetupform.h"

#include <QWidget>

class QZOVGlyphEditorUiSettings;
class QZOVValidator;

class QZOVGlyphEditorUiSettingsSetup : public QWidget, public Ui::QZOVUiSettingsSetup
{
    Q_OBJECT
public:
    explicit QZOVGlyphEditorUiSettingsSetup(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    void load(const QZOVGlyphEditorUiSettings &settings);
    // Text that does not parse, or a value outside the record's range,
    // keeps the record's value.
    void store(QZOVGlyphEditorUiSettings &settings) const;

private:
    QZOVValidator *m_validator;
};
