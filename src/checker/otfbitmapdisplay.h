#pragma once
// The first bitmap window: one glyph's embedded bitmap of one strike in a
// glyph cell, with the strike, glyph, zoom and metric controls beside it.
// It reads through the node tree and writes only through the metric fields.
#include "qzovffdisplay.h"
#include "qzovffxnode.h"
#include "ui_otfbitmapdisplay.h"

class QZOVffOTF;

class OTFBitmapDisplay : public OTFDisplay, public Ui::OTFBitmapDisplay
{
    Q_OBJECT
public:
    explicit OTFBitmapDisplay(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFBitmapDisplay() override;

    void exchangeSettings(bool write) override;

    // 5 'bloc'/'bdat', 3 'EBLC'/'EBDT', 1 either, 0 none.
    int bitmapTableKind() const;
    int currentStrikeGid() const;
    int findStrikePosition(int gid) const;
    const QZOVffXNode &sizeTable() const { return m_sizeTable; }
    const QZOVffXNode &strike() const { return m_strike; }

public slots:
    void setOTF(QZOVffOTF *file, uint fontIndex);
    void setFontIndex(int index);
    void setEbdtBdatIndex();
    void setSizeIndex();
    void setStrikeIndex();
    void setNextGID(int gid);

private:
    void runChain(int first);
    QZOVffNode *fileNode() const;
    int fontIndex() const;

    QZOVffXNode m_sizeTable;
    QZOVffXNode m_strike;
};
