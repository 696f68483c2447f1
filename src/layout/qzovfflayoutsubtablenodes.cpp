// The node class of each lookup type and format; a kind whose class is not
// listed here shows its format value alone.
#include "qzovfflayoutlookups.h"

// single adjustment, cursive and mark attachment

// pair adjustment
#include "qzovffgpospair.h"

// single, multiple, alternate and ligature substitution

// context and chained context rules

QZOVffNode *QZOVffLayoutSubtableList::makeSubtableNode(QZOVffNode *present, uint16_t type, SubTableStruct &subtable)
{
    (void)present;
    (void)subtable;
    if (m_gpos) {
        switch (type) {
        // single adjustment, cursive and mark attachment

        // pair adjustment
        case 2:
            return makeGposPairNode(present, this, subtable);

        // context and chained context positioning

        default:
            break;
        }
    } else {
        switch (type) {
        // single, multiple, alternate and ligature substitution

        // context and chained context substitution

        default:
            break;
        }
    }
    return nullptr;
}
