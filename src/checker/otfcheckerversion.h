#pragma once
// The checker page "Version": the version fields of 'head' and 'CFF ' beside
// the version strings (name ID 5) of 'name'.
#include "qzovffdisplay.h"
#include "qzovffxnode.h"
#include "ui_otfcheckerversion.h"

#include <QList>

class QLabel;
class QLineEdit;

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

private:
    QZOVffXNode m_nameList;
    QList<VersionRow> m_versionRows;
};
