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
    // The format record; each node class takes it as its own type.
    void *record = subtable.subtable;
    if (m_gpos) {
        switch (type) {
        // single adjustment, cursive and mark attachment
        case 1:
            return gposNodeWithRecord<QZOVffGPOSLut1Struct>(present, this, &subtable);
        case 3:
            return gposNodeWithRecord<QZOVffGPOSLut3List>(present, this,
                                                          static_cast<CursivePosSubtable *>(record));
        case 4:
            return gposNodeWithRecord<QZOVffGPOSLut4Struct>(present, this,
                                                            static_cast<MarkBasePosSubtable *>(record));
        case 5:
            return gposNodeWithRecord<QZOVffGPOSLut5Struct>(present, this,
                                                            static_cast<MarkLigPosSubtable *>(record));
        case 6:
            return gposNodeWithRecord<QZOVffGPOSLut6Struct>(present, this,
                                                            static_cast<MarkBasePosSubtable *>(record));

        // pair adjustment
        case 2:
            if (subtable.SubstFormat == 1)
                return gposNodeWithRecord<QZOVffGPOSLut2Fmt1Struct>(present, this, record);
            if (subtable.SubstFormat == 2)
                return gposNodeWithRecord<QZOVffGPOSLut2Fmt2Struct>(present, this, record);
            break;

        // context and chained context positioning
        case 7:
            return gposNodeWithRecord<QZOVffGPOSLut7Fmt2Struct>(present, this, record);
        case 8:
            if (subtable.SubstFormat == 3)
                return gposNodeWithRecord<QZOVffLayoutChainContextFmt3Struct>(present, this, record, "Positioning");
            return gposNodeWithRecord<QZOVffGPOSLut8Fmt2Struct>(present, this, record);

        default:
            break;
        }
    } else {
        switch (type) {
        // single, multiple, alternate and ligature substitution
        case 1:
            return gposNodeWithRecord<QZOVffGSUBLut1GIDSUBList>(present, this, &subtable);
        case 2:
            return gposNodeWithRecord<QZOVffGSUBLut2GIDMULList>(present, this,
                                                                static_cast<MultipleSubstSubtable *>(record));
        case 3:
            return gposNodeWithRecord<QZOVffGSUBLut3GIDALTList>(present, this,
                                                                static_cast<AlternateSubstSubtable *>(record));
        case 4:
            return gposNodeWithRecord<QZOVffGSUBLut4LigatureList>(present, this,
                                                                  static_cast<LigatureSubstSubtable *>(record));

        // context and chained context substitution
        case 5:
            return gposNodeWithRecord<QZOVffGSUBLut5Fmt2Struct>(present, this, record);
        case 6:
            if (subtable.SubstFormat == 3)
                return gposNodeWithRecord<QZOVffLayoutChainContextFmt3Struct>(present, this, record, "Substitution");
            return gposNodeWithRecord<QZOVffGSUBLut6Fmt2Struct>(present, this, record);

        default:
            break;
        }
    }
    return nullptr;
}
