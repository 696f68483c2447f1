#pragma once
// The Table Comparator: one of eight fixed table records of the bound font
// beside the same record of every font of every open file, one tab per
// table, coloured by equality and edited in place. The file and font combos
// choose the bound font, which forms the first column.
#include "qzovfffile.h"
#include "otfdiffdisplayform.h"
#include "qzovffdiffmodel.h"
#include "qzovffdisplay.h"

#include <QPointer>

class QZOVffOTF;

class OTFDiffDisplay : public OTFDisplay, public Ui::OTFDiffDisplay
{
    Q_OBJECT
public:
    explicit OTFDiffDisplay(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFDiffDisplay() override;

    static constexpr int kTableCount = 8;
    // The record path below a font node of a tab, or null outside 0 to 7.
    static const char *tablePath(int tab);

    QZOVffDiffModel &model() { return m_model; }
    QZOVffFile *file() const { return m_file.data(); }
    uint fontIndex() const { return m_fontIndex; }

    void exchangeSettings(bool write) override;
    QString displayName() const override;

public slots:
    // A null file unbinds the window; it closes when its bound file goes.
    void setOTF(QZOVffOTF *file, uint fontIndex);
    void compareTableAtIndex(int index);
    void compareTableAtCurrentIndex();

private slots:
    void updateFileCombos();
    void chooseFile(int comboIndex);
    void chooseFont(int comboIndex);

private:
    QZOVffDiffModel m_model;
    QZOVffDiffMediator m_mediator;
    QPointer<QZOVffFile> m_file;
    uint m_fontIndex = 0;
    QMetaObject::Connection m_closeWithFile;
};
