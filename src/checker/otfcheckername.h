#pragma once
// The checker page "Name": the records of the font's 'name' table, checked
// against the font's other values, with the selected record explained.
#include "otfnamemodel.h"
#include "qzovffdisplay.h"
#include "ui_otfcheckername.h"

class QResizeEvent;
class QZOVffOTF;

class OTFCheckerName : public OTFDisplay, public Ui::OTFCheckerName
{
    Q_OBJECT
public:
    explicit OTFCheckerName(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFCheckerName() override;

    OTFNameModel &nameModel() { return m_nameModel; }
    // Columns and rows fit their contents; the last column reaches the
    // right edge of the view.
    void fitNameTable();

public slots:
    void setOTF(QZOVffOTF *file, uint fontIndex);
    void setFontIndex(int index);
    void resetNames();
    void applyNames();
    void updateNameLabels();
    void setApplyEnabled(bool enabled);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    OTFNameModel m_nameModel;
};
