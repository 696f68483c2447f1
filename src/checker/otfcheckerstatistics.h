#pragma once
// The checker page "Statistics": the font box, extremes, maxima and Windows
// metrics stored in the font beside the values computed from its glyphs.
#include "qzovffdisplay.h"
#include "qzovvalidator.h"
#include "ui_otfcheckerstatistics.h"

#include <QList>
#include <cstdint>

class QZOVffOTF;
class QZOVffXLineEdit;

// 25 summary values of a font's glyphs with the glyph that set each (-1
// none, -2 the 'fpgm' table, -3 the 'prep' table).
struct FontStatistics {
    int32_t values[25] = {};
    int32_t gids[25] = {};
};

class OTFCheckerStatistics : public OTFDisplay, public Ui::OTFCheckerStatistics
{
    Q_OBJECT
public:
    static constexpr int RowCount = 31;

    explicit OTFCheckerStatistics(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFCheckerStatistics() override;

    const QList<QZOVffXLineEdit *> &valueFields() const { return m_fields; }
    const QList<QLabel *> &glyphLabels() const { return m_gids; }
    bool isComputed() const { return m_computed; }
    const FontStatistics &statistics() const { return m_statistics; }
    // The statistic index each row proposes.
    static int statisticOfRow(int row);

public slots:
    void setOTF(QZOVffOTF *file, uint fontIndex);
    void setFontIndex(int index);
    void checkStatistics();
    void uncheckStatistics();
    void applyStatistics();
    void watchFormat() override;

private:
    bool computeStatistics();
    void bindFields();

    QList<QZOVffXLineEdit *> m_fields;
    QList<QLabel *> m_gids;
    FontStatistics m_statistics;
    bool m_computed = false;
    QZOVValidator m_gidValidator;
    // Rows whose proposal does not fit their node; Apply leaves them.
    QList<int> m_outOfRange;
};
