#pragma once
// The checker page "Version": the version fields of 'head' and 'CFF ' beside
// the version strings (name ID 5) of 'name'.
#include "qzovffdisplay.h"
#include "qzovffxnode.h"
#include "ui_otfcheckerversion.h"

#include <QList>

class QLabel;
class QLineEdit;
class QZOVffOTF;

class OTFCheckerVersion : public OTFDisplay, public Ui::OTFCheckerVersion
{
    Q_OBJECT
public:
    // One version string of 'name': its label, its field and its record.
    struct VersionRow {
        QLabel *label = nullptr;
        QLineEdit *edit = nullptr;
        int recordIndex = -1;
    };

    explicit OTFCheckerVersion(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFCheckerVersion() override;

    const QList<VersionRow> &versionRows() const { return m_versionRows; }
    int rowsInUse() const { return m_rowsInUse; }

public slots:
    void setOTF(QZOVffOTF *file, uint fontIndex);
    void setFontIndex(int index);
    void watchFormat() override;

private:
    bool collectVersionRecords();
    void showVersionRows();
    void bindFields();

    QZOVffXNode m_nameList;
    QList<VersionRow> m_versionRows;
    int m_rowsInUse = 0;
};
