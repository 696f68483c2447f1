#pragma once
// The nodes of a TrueType collection: "TTC" with the header and one font
// node per member font.
#include "qzovffnode.h"
#include "qzovffstruct.h"

struct TTCFont;
struct TTCHeaderRecord;

class QZOVffTTCMainNode : public QZOVffNode
{
    Q_OBJECT
public:
    QZOVffTTCMainNode(TTCFont *ttc, QZOVffNode *parent, int accessFlags = 0);
    void setCollection(TTCFont *ttc);
    TTCFont *collection() const { return m_ttc; }
    void loadChildren() override;

private:
    TTCFont *m_ttc = nullptr;
};

// "TTCHeader": the collection header's version and font count.
class QZOVffTTCHeader : public QZOVffStruct
{
    Q_OBJECT
public:
    QZOVffTTCHeader(TTCHeaderRecord *header, QZOVffNode *parent, int accessFlags = 0);
    void setHeader(TTCHeaderRecord *header);
    void loadChildren() override;
    void storeChildren() override;

private:
    TTCHeaderRecord *m_header = nullptr;
};
