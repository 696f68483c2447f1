/*
 * Turns a LookupList node into the state a lookup view works from: table kind, lookup index and
 * type, glyph box factors, and references to the lookup and its subtables. setLookup clears the
 * old lookup and then fills this in stages, each resting on the one before, and asks the virtual
 * acceptsLookup last whether to keep the references. The title, key and format queries only read
 * that state, so the title still describes a lookup that was refused.
 */
#include "otflookupdisplay.h"

#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovlayoutdisplayhelpers.h"
#include "qzovnodetypes.h"

#include <QCoreApplication>

OTFLookupDisplay::OTFLookupDisplay(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    connect(&m_xnode, qOverload<>(&QZOVffXNode::formatChanged), this, &QZOVffDisplay::watchFormat);
}

OTFLookupDisplay::~OTFLookupDisplay() = default;

void OTFLookupDisplay::setLookup(QZOVffNode *lookupList)
{
    // The reset comes first because the early return and the skipped branches below leave these
    // values as they stand.
    m_layoutKind = 0;
    m_lookupIndex = -1;
    m_lookupType = 0;
    m_subtables.clear();
    m_lookup.clear();
    QZOVffOTFMainNode *font = lookupList ? QZOVffOTF::fontNodeOf(lookupList, 0) : nullptr;
    m_xnode = static_cast<QZOVffNode *>(font);
    const int fontIndex = font ? QZOVffOTF::fontIndexOf(lookupList) : 0;
    glyphBoxScale(font ? m_xnode.owner() : nullptr, std::max(fontIndex, 0), &m_heightFactor, &m_widthFactor);
    if (!lookupList)
        return;
    const QByteArray path = lookupList->nodePath();
    if (path.contains("GPOS/LookupList"))
        m_layoutKind = 1;
    else if (path.contains("GSUB/LookupList"))
        m_layoutKind = 2;
    if (m_layoutKind && isListNode(lookupList))
        m_lookupIndex = static_cast<QZOVffList *>(lookupList)->currentIndex();
    // Without a current item the type stays 0, which the base acceptsLookup refuses, so both
    // references remain cleared.
    if (m_lookupIndex != -1)
        m_lookupType = lookupList->intValue("LookupType");
    // Asked only once kind, index and type are set, since an override may test them.
    if (acceptsLookup()) {
        m_subtables = lookupList->findNode("SubTable");
        m_lookup = lookupList;
    }
}

bool OTFLookupDisplay::acceptsLookup() const
{
    return m_lookupType != 0;
}

QString OTFLookupDisplay::lookupTitle() const
{
    // Lookup types count from 1, so type t sits at t - 1: GPOS type 4 gives entry 3, Mark to Base.
    // The bounds 8 and 6 below must match the lengths of these arrays.
    static const char *const gpos[] = {
        QT_TRANSLATE_NOOP("OTFLookupDisplay", "(%1) Single Adjustment"),
        QT_TRANSLATE_NOOP("OTFLookupDisplay", "(%1) Pair Adjustment"),
        QT_TRANSLATE_NOOP("OTFLookupDisplay", "(%1) Cursive Attachment"),
        QT_TRANSLATE_NOOP("OTFLookupDisplay", "(%1) Mark to Base Attachment"),
        QT_TRANSLATE_NOOP("OTFLookupDisplay", "(%1) Mark to Ligature Attachment"),
        QT_TRANSLATE_NOOP("OTFLookupDisplay", "(%1) Mark to Mark Attachment"),
        QT_TRANSLATE_NOOP("OTFLookupDisplay", "(%1) Contextual Positioning"),
        QT_TRANSLATE_NOOP("OTFLookupDisplay", "(%1) Chaining Contextual Positioning"),
    };
    static const char *const gsub[] = {
        QT_TRANSLATE_NOOP("OTFLookupDisplay", "(%1) Single Substitution"),
        QT_TRANSLATE_NOOP("OTFLookupDisplay", "(%1) Multiple Substitution"),
        QT_TRANSLATE_NOOP("OTFLookupDisplay", "(%1) Alternate Substitution"),
        QT_TRANSLATE_NOOP("OTFLookupDisplay", "(%1) Ligature Substitution"),
        QT_TRANSLATE_NOOP("OTFLookupDisplay", "(%1) Contextual Substitution"),
        QT_TRANSLATE_NOOP("OTFLookupDisplay", "(%1) Chaining Contextual Substitution"),
    };
    // The arrays hold untranslated text that is only marked for translation; translating at each
    // call lets the title follow the current language.
    const auto tr = [](const char *text) { return QCoreApplication::translate("OTFLookupDisplay", text); };
    const int t = m_lookupType;
    if (m_layoutKind == 1)
        return t >= 1 && t <= 8 ? tr(gpos[t - 1]).arg(m_lookupIndex)
                                : tr("(%1) Unknown GPOS Lookup Type %2").arg(m_lookupIndex).arg(t);
    // A type outside the table still gets a title: lookup 12 of type 7 gives "(12) Unknown GSUB
    // Lookup Type 7".
    if (m_layoutKind == 2)
        return t >= 1 && t <= 6 ? tr(gsub[t - 1]).arg(m_lookupIndex)
                                : tr("(%1) Unknown GSUB Lookup Type %2").arg(m_lookupIndex).arg(t);
    return tr("Unknown OTF Layout Table");
}

const char *OTFLookupDisplay::formatKey() const
{
    return m_layoutKind == 1 ? "PosFormat" : m_layoutKind == 2 ? "SubstFormat" : "";
}

const char *OTFLookupDisplay::layoutKey() const
{
    return m_layoutKind == 1 ? "Positioning" : m_layoutKind == 2 ? "Substitution" : "";
}

// n is a position in the subtable list, and the key it is read under depends on the table kind, so
// setLookup must have run first.
int OTFLookupDisplay::subtableFormat(int n) const
{
    return m_subtables.itemIntValue(n, formatKey());
}
