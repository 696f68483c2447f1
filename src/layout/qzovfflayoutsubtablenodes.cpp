// The node class of each lookup type and format; a kind whose class is not
// listed here shows its format value alone.
#include "qzovfflayoutlookups.h"

// single adjustment, cursive and mark attachment
#include "qzovffgposanchors.h"
#include "qzovffgpossingle.h"

// pair adjustment
#include "qzovffgpospair.h"

// single, multiple, alternate and ligature substitution
#include "qzovffgsubsubst.h"

// context and chained context rules
#include "qzovfflayoutcontextlookups.h"

QZOVffNode *QZOVffLayoutSubtableList::makeSubtableNode(QZOVffNode *present, uint16_t type, SubTableStruct &subtable)
{
    (void)present;
    (void)subtable;
    if (m_gpos) {
        switch (type) {
        // single adjustment, cursive and mark attachment
        case 1:
            return gposNodeWithRecord<QZOVffGPOSLut1Struct>(present, this, &subtable);
        case 3:
            return gposNodeWithRecord<QZOVffGPOSLut3List>(present, this,
                                                          static_cast<CursivePosSubtable *>(subtable.subtable));
        case 4:
            return gposNodeWithRecord<QZOVffGPOSLut4Struct>(present, this,
                                                            static_cast<MarkBasePosSubtable *>(subtable.subtable));
        case 5:
            return gposNodeWithRecord<QZOVffGPOSLut5Struct>(present, this,
                                                            static_cast<MarkLigPosSubtable *>(subtable.subtable));
        case 6:
            return gposNodeWithRecord<QZOVffGPOSLut6Struct>(present, this,
                                                            static_cast<MarkBasePosSubtable *>(subtable.subtable));

        // pair adjustment
        case 2:
            return makeGposPairNode(present, this, subtable);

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
        case 1:
            return QZOVffGSUBLut1GIDSUBList::make(present, this, subtable);
        case 2:
            return QZOVffGSUBLut2GIDMULList::make(present, this, subtable);
        case 3:
            return QZOVffGSUBLut3GIDALTList::make(present, this, subtable);
        case 4:
            return QZOVffGSUBLut4LigatureList::make(present, this, subtable);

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
