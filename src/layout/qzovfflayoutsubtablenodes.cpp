// The node class of each lookup type and format; a kind whose class is not
// listed here shows its format value alone.
#include "qzovfflayoutlookups.h"

// single adjustment, cursive and mark attachment

// pair adjustment

// single, multiple, alternate and ligature substitution

// context and chained context rules
#include "qzovfflayoutcontextlookups.h"

QZOVffNode *QZOVffLayoutSubtableList::makeSubtableNode(QZOVffNode *present, uint16_t type, SubTableStruct &subtable)
{
    (void)present;
    (void)subtable;
    if (m_gpos) {
        switch (type) {
        // single adjustment, cursive and mark attachment

        // pair adjustment

        // context and chained context positioning
        case 7:
            return makeContextNode<QZOVffGPOSLut7Fmt2Struct>(present, this, subtable);
        case 8:
            if (subtable.SubstFormat == 3)
                return makeContextNode<QZOVffLayoutChainContextFmt3Struct>(present, this, subtable, "Positioning");
            return makeContextNode<QZOVffGPOSLut8Fmt2Struct>(present, this, subtable);

        default:
            break;
        }
    } else {
        switch (type) {
        // single, multiple, alternate and ligature substitution

        // context and chained context substitution
        case 5:
            return makeContextNode<QZOVffGSUBLut5Fmt2Struct>(present, this, subtable);
        case 6:
            if (subtable.SubstFormat == 3)
                return makeContextNode<QZOVffLayoutChainContextFmt3Struct>(present, this, subtable, "Substitution");
            return makeContextNode<QZOVffGSUBLut6Fmt2Struct>(present, this, subtable);

        default:
            break;
        }
    }
    return nullptr;
}
