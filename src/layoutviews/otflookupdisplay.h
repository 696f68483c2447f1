#pragma once
// The base of the lookup views the GPOS/GSUB viewer embeds: it takes the
// LookupList node whose current item is the lookup, works out table, index
// and type and the font's glyph box, and keeps the lookup only when the view
// accepts its type.
#include "qzovffdisplay.h"
#include "qzovffxnode.h"

#include <QString>

class OTFLookupDisplay : public OTFDisplay
{
    Q_OBJECT
public:
    explicit OTFLookupDisplay(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFLookupDisplay() override;

    virtual void setLookup(QZOVffNode *lookupList);
    virtual bool acceptsLookup() const;

    QString lookupTitle() const;
    // "PosFormat"/"SubstFormat" and "Positioning"/"Substitution" by table.
    const char *formatKey() const;
    const char *layoutKey() const;
    int subtableFormat(int n) const;

    double heightFactor() const { return m_heightFactor; }
    double widthFactor() const { return m_widthFactor; }
    // 0 neither table, 1 GPOS, 2 GSUB.
    int layoutKind() const { return m_layoutKind; }
    int lookupIndex() const { return m_lookupIndex; }
    int lookupType() const { return m_lookupType; }
    const QZOVffXNode &lookupReference() const { return m_lookup; }
    const QZOVffXNode &subtableReference() const { return m_subtables; }

protected:
    double m_heightFactor = 1.333;
    double m_widthFactor = 1.333;
    int m_layoutKind = 0;
    int m_lookupIndex = -1;
    int m_lookupType = 0;
    QZOVffXNode m_lookup;
    QZOVffXNode m_subtables;
};
