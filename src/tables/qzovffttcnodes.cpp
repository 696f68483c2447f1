/*
 * Shows a font collection as a header node and one font node per member. The nodes keep plain
 * pointers to the collection's records and free none of them. Setting another record only marks a
 * node unloaded; the next load finds the existing children by name and points them at the new
 * data.
 */
#include "qzovffttcnodes.h"

#include "qzovff.h"
#include "qzovffotfmainnode.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"
#include "ttcfile.h"

#include <algorithm>
#include <cstdio>

QZOVffTTCMainNode::QZOVffTTCMainNode(TTCFont *ttc, QZOVffNode *parent, int accessFlags)
    : QZOVffNode(parent, "TTC", accessFlags)
{
    setCollection(ttc);
}

void QZOVffTTCMainNode::setCollection(TTCFont *ttc)
{
    m_ttc = ttc;
    markUnloaded();
}

void QZOVffTTCMainNode::loadChildren()
{
    beginChildUpdate();
    if (m_ttc && m_ttc->header) {
        TTCHeaderRecord *h = m_ttc->header;
        if (auto *header = QZOVff::find<QZOVffTTCHeader>(this, "TTCHeader")) {
            header->setHeader(h);
            addChild(header);
        } else {
            new QZOVffTTCHeader(h, this, 1);
        }
        // The cap bounds how many entries of the fonts array are read, whatever count the header
        // gives.
        const uint32_t n = std::min(h->numFonts, TTC_MAX_FONTS);
        for (uint32_t i = 0; i < n; ++i) {
            char name[16];
            // Names count from 1, so fonts[0] is "OTF1". A 32-bit number has at most ten digits,
            // so the name needs at most 14 of the 16 bytes.
            snprintf(name, sizeof name, "OTF%u", i + 1);
            if (auto *font = QZOVff::find<QZOVffOTFMainNode>(this, name)) {
                font->setSfntFont(h->fonts[i]);
                addChild(font);
            } else {
                new QZOVffOTFMainNode(h->fonts[i], this, name, 0);
            }
        }
    }
    endChildUpdate();
}

QZOVffTTCHeader::QZOVffTTCHeader(TTCHeaderRecord *header, QZOVffNode *parent, int accessFlags)
    : QZOVffStruct(parent, "TTCHeader", accessFlags)
{
    setHeader(header);
}

void QZOVffTTCHeader::setHeader(TTCHeaderRecord *header)
{
    m_header = header;
    markUnloaded();
}

void QZOVffTTCHeader::loadChildren()
{
    beginChildUpdate();
    if (m_header) {
        addIntValue("Version", 15, int(m_header->version), false, 1);
        addIntValue("numFonts", 17, int(m_header->numFonts), false, 1);
    }
    endChildUpdate();
}

void QZOVffTTCHeader::storeChildren()
{
    if (!m_header)
        return;
    // Stored before the count is checked, so a refused count does not hold back an edited version.
    QZOVff::moveValue(&m_header->version, findValueChild("Version"), 4);
    QZOVffValue *count = findValueChild("numFonts");
    if (count && uint32_t(count->intValue()) != m_header->numFonts) {
        // The count follows the fonts held; another one would write fonts
        // that are not there or silently drop some.
        postMessage(tr("[ERROR] Node \"%1\" : the collection holds %2 fonts; the value %3 is not stored.")
                        .arg(QString::fromLatin1(count->nodePath()))
                        .arg(m_header->numFonts)
                        .arg(uint32_t(count->intValue())),
                    true);
        // Puts the held count back into the value, so the refused number does not stay on display.
        count->setInt(int(m_header->numFonts));
        return;
    }
    QZOVff::moveValue(&m_header->numFonts, count, 4);
}
