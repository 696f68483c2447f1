/*
 * Turns font nodes into the contents of combo boxes and glyph lists. For a contextual rule,
 * classSequenceGlyphs or coverageSequenceGlyphs first builds a table with one glyph list per
 * sequence position. fillGlyphChoiceGrid then shows each list as one row, filling its combo
 * through fillGlyphCombo, and glyphChoiceAt maps a row and an item index back to a glyph id. A
 * null widget, node, font or table is accepted throughout and leads to empty or hidden widgets, or
 * to a false result.
 */
#include "qzovlayoutdisplayhelpers.h"

#include "layoutlists.h"
#include "qzovdisplay.h"
#include "qzovffdisplayhelpers.h"
#include "qzovfffont.h"
#include "qzovfflayoutlists.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffebdtnodes.h"
#include "qzovffxnode.h"
#include "qzovidcombobox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

void glyphBoxScale(QZOVffNode *file, int fontIndex, double *heightFactor, double *widthFactor)
{
    double h = 1.333, w = 1.333;
    QZOVffFont *font = file ? QZOVffXNode(file).font() : nullptr;
    double upem = 0, xMin = 0, yMin = 0, xMax = 0, yMax = 0, other = 0;
    int flags = 0;
    // Both factors keep their defaults unless the metrics are read and upem is positive, which
    // also rules out a division by zero. With upem 1000, yMin -200 and yMax 800 the height factor
    // is 1000 * 1.05 / 1000 = 1.05.
    if (font &&
        font->fontMetrics(fontIndex, &upem, &xMin, &yMin, &xMax, &yMax, &other, &other, &other, &other, &other,
                          &other, &flags) &&
        upem > 0) {
        h = (yMax - yMin) * 1.05 / upem;
        w = (xMax - xMin) * 1.05 / upem;
    }
    if (heightFactor)
        *heightFactor = h;
    if (widthFactor)
        *widthFactor = w;
}

void fillBitmapTableCombo(QComboBox *combo, QWidget *, QZOVffNode *node, int fontIndex)
{
    if (!combo)
        return;
    // The text has to be saved before clear() drops the items, so that the same table can be
    // chosen again after the refill.
    const QString current = combo->currentText();
    // Blocks the combo's signals until the function returns, so listeners don't react to the
    // half-filled list or to the selection made at the end.
    const QSignalBlocker blocker(combo);
    combo->clear();
    QZOVffOTFMainNode *font = node ? QZOVffOTF::fontNodeOf(node, fontIndex) : nullptr;
    // A null font makes every lookup false, which leaves the combo empty and disabled.
    const auto has = [font](const char *tag) { return font && font->findNode(tag, 3); };
    if (has("bloc") && has("bdat"))
        combo->addItem(QObject::tr("bloc/bdat"));
    if (has("EBLC") && has("EBDT"))
        combo->addItem(QObject::tr("EBLC/EBDT"));
    combo->setEnabled(combo->count() > 1);
    selectComboText(combo, current, -1);
}

void fillStrikeCombo(QComboBox *combo, QWidget *, QZOVffNode *node, int fontIndex, int kind)
{
    if (!combo)
        return;
    const QSignalBlocker blocker(combo);
    combo->clear();
    QZOVffOTFMainNode *font = node ? QZOVffOTF::fontNodeOf(node, fontIndex) : nullptr;
    if (QZOVffNode *location = font ? QZOVffOTF::bitmapLocationNode(font, kind) : nullptr) {
        QZOVffXNode sizes(location);
        sizes.setChildPath("bitmapSizeTable");
        // Strikes are added in table order and none is skipped, so an item's index is also the
        // index of its strike.
        for (int i = 0, n = sizes.itemCount(); i < n; ++i)
            combo->addItem(QObject::tr("%1 x %2").arg(sizes.itemValueText(i, "ppemX"), sizes.itemValueText(i, "ppemY")));
    }
    combo->setEnabled(combo->count() > 1);
}

void fillGlyphComboFromNode(QComboBox *combo, QZOVffNode *node, const char *childName, bool append,
                            bool keepSelection)
{
    GlyphList glyphs;
    collectChildValues(glyphs, node, childName, false);
    fillGlyphCombo(combo, glyphs, node ? QZOVffOTF::fontNodeOf(node, QZOVffOTF::fontIndexOf(node)) : nullptr,
                   nullptr, append, keepSelection);
}

// Unlike the two functions above, this one doesn't block signals, so a caller that must not react
// to the refill has to block them itself.
void fillGlyphCombo(QComboBox *combo, const GlyphList &glyphs, QZOVffOTFMainNode *font, int *currentGid,
                    bool append, bool keepSelection)
{
    if (!combo)
        return;
    const QString current = combo->currentText();
    if (!append)
        combo->clear();
    // Without a font there are no names to show, so no entry is added even when glyphs is not
    // empty.
    if (font) {
        for (int gid : glyphs) {
            QString name;
            font->glyphNameInfo(name, gid, false);
            combo->addItem(name, gid);
        }
    }
    // The match is case sensitive because glyph names such as "a" and "A" differ only in case. If
    // the old name is gone, the index stays where the refill left it.
    if (keepSelection) {
        const int found = combo->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found >= 0)
            combo->setCurrentIndex(found);
    }
    if (currentGid)
        *currentGid = combo->currentIndex() >= 0 ? combo->currentData().toInt() : -1;
    combo->setEnabled(combo->count() > 1);
}

void fillGlyphChoiceGrid(const GlyphChoiceTable *table, QObject *receiver, const char *slot, QWidget *container,
                         QZOVffOTFMainNode *font, bool reverseNumbering)
{
    if (!container)
        return;
    auto *grid = qobject_cast<QGridLayout *>(container->layout());
    // A null table counts as zero rows, so the second loop still clears and hides the rows of an
    // earlier call.
    const int n = table ? int(table->size()) : 0;
    if (grid) {
        for (int i = 0; i < n; ++i) {
            const QString labelName = QStringLiteral("label%1").arg(i), comboName = QStringLiteral("combo%1").arg(i);
            auto *label = container->findChild<QLabel *>(labelName);
            if (!label) {
                label = new QLabel(container);
                label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
                label->setObjectName(labelName);
                grid->addWidget(label, i, 0);
            }
            // With three rows and reverse numbering the labels read 2, 1, 0. The combo's id stays
            // the row number i either way, so it can index the table directly.
            label->setText(QString::number(reverseNumbering ? n - 1 - i : i));
            auto *combo = container->findChild<QZOVIDComboBox *>(comboName);
            if (!combo) {
                combo = new QZOVIDComboBox(container);
                combo->setObjectName(comboName);
                combo->setId(i);
                // Connected only when the combo is created, so reusing a row doesn't deliver each
                // signal twice. A later call with another receiver doesn't rewire existing rows.
                // The (int,int) signature picks the signals that carry the id.
                if (receiver && slot) {
                    QObject::connect(combo, SIGNAL(activated(int,int)), receiver, slot);
                    QObject::connect(combo, SIGNAL(highlighted(int,int)), receiver, slot);
                }
                grid->addWidget(combo, i, 1);
            }
            // A reused combo has already been shown, so AdjustToContentsOnFirstShow alone would
            // not follow its new items. The policy is switched for the refill and then put back.
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            fillGlyphCombo(combo, (*table)[i], font, nullptr, false, false);
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
            label->show();
            combo->show();
        }
        // Rows are created without gaps from 0, so the first index with neither widget ends the
        // search. After a call with five rows, a call with two hides rows 2, 3 and 4 and stops at
        // 5.
        for (int i = n;; ++i) {
            auto *label = container->findChild<QLabel *>(QStringLiteral("label%1").arg(i));
            auto *combo = container->findChild<QZOVIDComboBox *>(QStringLiteral("combo%1").arg(i));
            if (!label && !combo)
                break;
            if (label)
                label->hide();
            if (combo) {
                combo->clear();
                combo->hide();
            }
        }
    }
    container->setVisible(table != nullptr);
}

// Bit k of the mask decides widget k: mask 5 shows w0 and w2 and hides w1 and w3. Null widgets are
// skipped.
void setWidgetsVisible(int mask, QWidget *w0, QWidget *w1, QWidget *w2, QWidget *w3)
{
    QWidget *widgets[] = {w0, w1, w2, w3};
    for (int k = 0; k < 4; ++k)
        if (widgets[k])
            widgets[k]->setVisible(mask & (1 << k));
}

namespace {

const CoverageIndexList *indexListOf(const QZOVffXNode &ref)
{
    auto *list = dynamic_cast<QZOVffLayoutIndexList *>(ref.node());
    return list ? list->record() : nullptr;
}

const CoverageIndexListList *indexListListOf(const QZOVffXNode &ref)
{
    auto *list = dynamic_cast<QZOVffLayoutIndexListList *>(ref.node());
    return list ? list->record() : nullptr;
}

// An empty list may come without an array; a list with a count needs one before its glyphs are
// read.
bool usable(const CoverageIndexList &list)
{
    return list.count == 0 || list.glyphs;
}

} // namespace

bool classGlyphs(GlyphList &out, int c, const QZOVffXNode &classDef, const QZOVffXNode &coverage)
{
    out.clear();
    const CoverageIndexListList *classes = indexListListOf(classDef);
    if (!classes || (classes->count && !classes->lists))
        return false;
    if (c == -1)
        return true;
    if (c < 0 || uint32_t(c) >= classes->count)
        return false;
    const CoverageIndexList &glyphs = classes->lists[c];
    if (!usable(glyphs))
        return false;
    // A coverage that is null, of another node type or without its array filters nothing, and the
    // whole class is returned.
    const CoverageIndexList *cover = coverage.isNull() ? nullptr : indexListOf(coverage);
    if (cover && !usable(*cover))
        cover = nullptr;
    for (uint16_t i = 0; i < glyphs.count; ++i)
        if (!cover || CoverageIndexListFind(cover, glyphs.glyphs[i]) >= 0)
            out.push_back(glyphs.glyphs[i]);
    return true;
}

bool classSequenceGlyphs(GlyphChoiceTable &out, const QZOVffXNode &sequence, const QZOVffXNode &classDef,
                         const QZOVffXNode &coverage, bool reverse)
{
    out.clear();
    const CoverageIndexList *classes = indexListOf(sequence);
    if (!classes || !usable(*classes))
        return false;
    const int count = classes->count;
    out.resize(count);
    bool ok = true;
    // The sequence holds class numbers. The coverage describes the first glyph of the sequence, so
    // it applies at k == 0, which with reverse lands in the last row: for three classes, out[2].
    // The first class that can't be resolved ends the loop; out keeps its full size with the
    // remaining rows empty.
    for (int i = 0; i < count && ok; ++i) {
        const int k = reverse ? count - 1 - i : i;
        ok = classGlyphs(out[i], classes->glyphs[k], classDef, k == 0 ? coverage : QZOVffXNode());
    }
    return ok;
}

bool coverageSequenceGlyphs(GlyphChoiceTable &out, const QZOVffXNode &sequence, bool reverse)
{
    out.clear();
    const CoverageIndexListList *coverages = indexListListOf(sequence);
    if (!coverages || (coverages->count && !coverages->lists))
        return false;
    const int count = int(coverages->count);
    out.resize(count);
    for (int i = 0; i < count; ++i) {
        const CoverageIndexList &c = coverages->lists[reverse ? count - 1 - i : i];
        // An unusable coverage leaves its row empty instead of failing, so the other rows keep
        // their positions.
        if (usable(c))
            out[i].assign(c.glyphs, c.glyphs + c.count);
    }
    return true;
}

int glyphChoiceAt(int a, int b, const GlyphChoiceTable &table)
{
    if (a < 0 || size_t(a) >= table.size() || b < 0 || size_t(b) >= table[a].size())
        return -1;
    return table[a][b];
}

QString applyHintText(bool valuesDiffer)
{
    return valuesDiffer ? QCoreApplication::translate("OTFDisplay", "Click on values you don't want to apply.")
                        : QCoreApplication::translate("OTFDisplay", "All values match.");
}
