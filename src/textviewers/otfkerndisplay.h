#pragma once
// The 'kern' Table Viewer: the pairs of one subtable of a font's 'kern'
// table in a node table, and the selected pair previewed without and, over
// it, with its kerning value, at a chosen size.
#include "qzovcharsettings.h"
#include "qzovffdisplay.h"
#include "qzovffotf.h"
#include "qzovffxnode.h"
#include "ui_otfkerndisplay.h"

#include <QPointer>

class OTFKernDisplay : public OTFDisplay, public Ui::OTFKernDisplay
{
    Q_OBJECT
public:
    explicit OTFKernDisplay(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFKernDisplay() override;

    // The node table from the registered services, null without them.
    QWidget *tableWidget() const { return m_table_widget; }
    const QZOVffXNode &kernList() const { return m_kernList; }
    const QZOVffXNode &pairs() const { return m_pairs; }
    // The pair previewed: glyphs (-1 for none) and value.
    int previewLeft() const { return m_left; }
    int previewRight() const { return m_right; }
    int previewValue() const { return m_value; }

    QZOV::WritingDirection direction() const override;
    void setDirection(QZOV::WritingDirection direction) override;
    void exchangeSettings(bool write) override;
    void watchFormat() override;

public slots:
    void setOTF(QZOVffOTF *file, uint fontIndex);
    void setFontIndex(int index);
    void setSubtableIndex(int index);
    void updateTextView();

private:
    void fillSubtableCombo();

    int m_showFlags = 0xA400A1 | QZOVCharSettings::ShowWindingFill;
    QZOVffXNode m_kernList;
    QZOVffXNode m_pairs;
    QPointer<QWidget> m_table_widget;
    int m_left = -1, m_right = -1, m_value = 0;
};
