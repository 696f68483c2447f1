#pragma once
// The checker page "Header": weight and style bits, font metrics and the
// italic angle, each a group of value fields with its own check.
#include "qzovffdisplay.h"
#include "ui_otfcheckerhead.h"

#include <QHash>
#include <QList>

class QZOVffOTF;
class QZOVffXLineEdit;

class OTFCheckerHead : public OTFDisplay, public Ui::OTFCheckerHead
{
    Q_OBJECT
public:
    // 0 hhea, 1 typo, 2 win entries; 3 to 5 the same with the font box.
    using MetricsSource = int;

    explicit OTFCheckerHead(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFCheckerHead() override;

    void exchangeSettings(bool write) override;

    MetricsSource metricsSource() const;
    int styleSource() const;
    int angleSource() const;
    void setMetricsSource(MetricsSource source);
    void setStyleSource(int source);
    void setAngleSource(int source);

    // The rounding of a weight class to the hundreds the checker proposes.
    static int roundedWeight(int weight);
    // The horizontal caret slope (rise, run) of an italic angle in degrees.
    static void caretSlope(double angle, int ascender, int unitsPerEm, int &rise, int &run);

public slots:
    void setOTF(QZOVffOTF *file, uint fontIndex);
    void setFontIndex(int index);
    void applyFm();
    void applyIt();
    void applyWs();
    void checkFm();
    void checkIt();
    void checkWs();
    void uncheckFm();
    void uncheckIt();
    void uncheckWs();
    void resetFsSelectionDescription(bool accepted);
    void resetMacStyleDescription(bool accepted);
    void resetUsWeightClassDescription(bool accepted);
    void resetFsSelectionItalicDescription(bool accepted);
    void resetMacStyleItalicDescription(bool accepted);

private:
    void bindFields();
    int storedInt(const char *path) const;
    // Proposes a value to a field; true when the field turned red. A value
    // outside the node's range is kept aside so that Apply never stores it wrapped.
    bool propose(QZOVffXLineEdit *field, qint64 value);
    bool propose(QZOVffXLineEdit *field, double value);
    void applyFields(const QList<QZOVffXLineEdit *> &fields);
    void uncheckFields(const QList<QZOVffXLineEdit *> &fields);
    QList<QZOVffXLineEdit *> wsFields() const;
    QList<QZOVffXLineEdit *> fmFields() const;
    QList<QZOVffXLineEdit *> itFields() const;

    QHash<QZOVffXLineEdit *, qint64> m_outOfRange;
};
