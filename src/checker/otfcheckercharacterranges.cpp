/*
 * Compares the Unicode and code page range words stored in a font's OS/2 table with words
 * calculated from its Unicode cmap, and offers the differences for the user to apply or drop.
 * checkRanges calculates into a cache, copies the result into the bits model and proposes the
 * model's words in the edit fields. Bits edited by hand in the model reach the fields through
 * checkEntriesE. Applying or dropping settles the fields first and then resets the model. A new
 * font or a format change marks the cache as stale, so the next check calculates again.
 */
#include "otfcheckercharacterranges.h"

#include "nodepath.h"
#include "os2ranges.h"
#include "otfcharacterrangesmodel.h"
#include "qzovffdisplayhelpers.h"
#include "qzovffmediator.h"
#include "qzovffnode.h"
#include "qzovffos2nodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffprint.h"
#include "qzovffselection.h"
#include "qzovffxlineedit.h"
#include "qzovlayoutdisplayhelpers.h"
#include "qzovmessage.h"
#include "qzovnodetypes.h"
#include "sfntcmap.h"

#include <QBrush>
#include <QHeaderView>
#include <QPrinter>
#include <QTextDocument>
#include <set>

namespace {

// The index into this table is the word number. The same number selects the entry of m_rows, the
// word of the model and the bit of the setRangeSupport mask.
const char *const kFieldPaths[6] = {
    "OS2/Struct/ulUnicodeRange1", "OS2/Struct/ulUnicodeRange2", "OS2/Struct/ulUnicodeRange3",
    "OS2/Struct/ulUnicodeRange4", "OS2/Struct/ulCodePageRange1", "OS2/Struct/ulCodePageRange2",
};

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

OTFCheckerCharacterRanges::OTFCheckerCharacterRanges(QWidget *parent, Qt::WindowFlags flags)
    : OTFDisplay(parent, flags), m_computedRows(UnicodeRangeTable, UnicodeRangeTable + UnicodeRangeTableRows)
{
    setupUi(this);
    m_model = new OTFCharacterRangesModel(this);
    connect(m_model, &OTFCharacterRangesModel::rangesEdited, this, &OTFCheckerCharacterRanges::checkEntriesE);

    QLabel *names[6] = {m_ucr1_name_label, m_ucr2_name_label, m_ucr3_name_label,
                        m_ucr4_name_label, m_cpr1_name_label, m_cpr2_name_label};
    QLabel *descriptions[6] = {m_ucr1_description_label, m_ucr2_description_label, m_ucr3_description_label,
                               m_ucr4_description_label, m_cpr1_description_label, m_cpr2_description_label};
    QZOVffXLineEdit *edits[6] = {m_ucr1_edit, m_ucr2_edit, m_ucr3_edit, m_ucr4_edit, m_cpr1_edit, m_cpr2_edit};
    // These arrays must keep the order of kFieldPaths, since one index picks the path, the
    // widgets, the edited word and the reset slot together.
    void (OTFCharacterRangesModel::*resets[6])(bool) = {
        &OTFCharacterRangesModel::resetU0, &OTFCharacterRangesModel::resetU1, &OTFCharacterRangesModel::resetU2,
        &OTFCharacterRangesModel::resetU3, &OTFCharacterRangesModel::resetC0, &OTFCharacterRangesModel::resetC1,
    };
    for (int w = 0; w < 6; ++w) {
        // The row keeps a pointer into the model's edited record, so that record has to stay at
        // its address. computeRanges assigns to it by value, which leaves the pointer usable.
        m_rows.append(WordRow(names[w], descriptions[w], edits[w],
                              OTFCharacterRangesModel::rangeWordOf(&m_model->editedRecord(), w), true));
        names[w]->setText(QString::fromLatin1(nodePathLastName(kFieldPaths[w])));
        descriptions[w]->clear();
        connect(&edits[w]->mediator(), &QZOVffValueMediator::unchecked, m_model, resets[w]);
    }

    connect(m_print_button, &QPushButton::clicked, this, &OTFCheckerCharacterRanges::printRanges);
    connect(m_check_button, &QPushButton::clicked, this, &OTFCheckerCharacterRanges::checkRanges);
    connect(m_uncheck_button, &QPushButton::clicked, this, &OTFCheckerCharacterRanges::uncheckRanges);
    connect(m_apply_button, &QPushButton::clicked, this, &OTFCheckerCharacterRanges::applyRanges);
    connect(&m_xnode, qOverload<>(&QZOVffXNode::formatChanged), this, &OTFCheckerCharacterRanges::watchFormat);
    bindFields(true);
}

OTFCheckerCharacterRanges::~OTFCheckerCharacterRanges() = default;

// The cached result belongs to the previous font and is dropped first. With a null file the node
// is empty, the fields are left unbound and the model gets a null stored record. The model needs
// the new stored record before reset is called.
void OTFCheckerCharacterRanges::setOTF(QZOVffOTF *file, uint fontIndex)
{
    m_computed = false;
    m_message_label->clear();
    m_xnode.assignNode(file ? QZOVffOTF::fontNodeOf(file, int(fontIndex)) : nullptr);
    if (m_xnode.isValid())
        m_os2 = m_xnode.childXNode("OS2/Struct");
    else
        m_os2.clear();
    bindFields(true);
    // Nothing computed for this font yet: no counts or statistics of another.
    m_model->clearCounts();
    m_statistics_label->setText(tr("Unicode Statistics: not available."));
    m_model->setStoredRecord(storedOS2Record());
    m_model->reset();
}

// A combo box reports -1 when nothing is selected, and such an index is ignored. The file is found
// again through the node's owner, so the page keeps no file pointer of its own.
void OTFCheckerCharacterRanges::setFontIndex(int index)
{
    if (index >= 0)
        setOTF(QZOVffOTF::fileOf(m_xnode.owner()), uint(index));
}

// With bind false, or without a valid font, each field gets an empty node and its description is
// cleared. All six words are bound, including those the page hides.
void OTFCheckerCharacterRanges::bindFields(bool bind)
{
    const bool font = bind && m_xnode.isValid();
    const QZOVffXNode none;
    for (int w = 0; w < m_rows.size(); ++w) {
        const QZOVffXNode node = font ? m_xnode.childXNode(kFieldPaths[w]) : none;
        m_rows[w].edit()->setXNode(node);
        if (QZOVffNode *n = node.node())
            m_rows[w].descriptionLabel()->setText(dictNodeDescription(n));
        else
            m_rows[w].descriptionLabel()->clear();
    }
}

// Returns the record held by the OS/2 node, or null if the font has no such struct. The node is
// asked to store before the record is fetched. The pointer is only borrowed, so callers fetch it
// anew after a change.
Os2Record *OTFCheckerCharacterRanges::storedOS2Record()
{
    auto *os2 = qobject_cast<QZOVffOS2Struct *>(m_os2.node());
    if (!os2)
        return nullptr;
    os2->storeIfLoaded();
    return static_cast<Os2Record *>(os2->record());
}

// Returns the mappings of the preferred Unicode subtable, or null if the font has no usable cmap.
// The list lies inside the cmap table and must not be freed or kept by the caller.
const CmapMappingList *OTFCheckerCharacterRanges::unicodeCodeList()
{
    auto *font = qobject_cast<QZOVffOTFMainNode *>(m_xnode.node());
    if (!font)
        return nullptr;
    QZOVffNode *cmapNode = font->child("cmap");
    if (!cmapNode)
        return nullptr;
    cmapNode->storeIfLoaded();
    const CmapTable *cmap = QZOVffOTF::cmapTableOf(font);
    if (!cmap)
        return nullptr;
    // The subtable found may still be one that is not Unicode. Its codes could not be sorted into
    // Unicode ranges, hence the second test.
    const int best = SfntCmapFindBestUnicodeSubtable(cmap);
    if (best < 0 || !SfntCmapIsUnicodeSubtable(cmap, best))
        return nullptr;
    return &cmap->subtables[best].mappings;
}

// Fills the model with calculated ranges. On failure it posts an error and returns false before
// the model is touched, so the caller must not propose anything then.
bool OTFCheckerCharacterRanges::computeRanges()
{
    const CmapMappingList *codes = m_xnode.isValid() ? unicodeCodeList() : nullptr;
    const Os2Record *stored = m_model->storedRecord();
    if (!m_xnode.isValid() || !codes || !stored) {
        postMessage(tr("[ERROR] Calculation of character ranges failed."), true);
        return false;
    }
    // The calculation is skipped while the cached result still fits the font, so repeated checks
    // only copy.
    if (!m_computed) {
        QZOVWaitCursor wait;
        // The calculation works on a copy of the stored record. The font stays unchanged until the
        // user applies the proposal, and fields that are not calculated keep their stored values.
        // The rows start again from the static table, so nothing is left over from an earlier run.
        m_computedRecord = *stored;
        m_computedRows.assign(UnicodeRangeTable, UnicodeRangeTable + UnicodeRangeTableRows);
        const QByteArray name = m_xnode.filePath().toLocal8Bit();
        uint16_t changed = 0;
        // A nonzero result means failure. m_computed is then still false, and the next check tries
        // again.
        if (OS2CheckRanges(name.constData(), &m_computedRecord, codes, 1, &changed, m_computedTotals,
                           m_computedFound, m_computedRows.data(), int(m_computedRows.size())) != 0) {
            postMessage(tr("[ERROR] Calculation of character ranges failed."), true);
            return false;
        }
        m_computed = true;
    }
    // This copy is made even when the cache was reused, so bits edited by hand since the last
    // check give way to the calculated ones. The model is notified only after all its parts are in
    // place.
    m_model->editedRecord() = m_computedRecord;
    std::copy(m_computedTotals, m_computedTotals + 64, m_model->codePageTotals());
    std::copy(m_computedFound, m_computedFound + 64, m_model->codePageFound());
    m_model->rangeRows() = m_computedRows;
    m_model->updateModel();
    return true;
}

void OTFCheckerCharacterRanges::updateStatistics()
{
    auto *font = qobject_cast<QZOVffOTFMainNode *>(m_xnode.node());
    const CmapMappingList *codes = font ? unicodeCodeList() : nullptr;
    if (!font || !codes) {
        m_statistics_label->setText(tr("Uniocde Statistics: not available."));
        return;
    }
    const int glyphs = font->numGlyphs();
    // A glyph id past the font's glyphs maps to no glyph: it is neither
    // counted nor looked up.
    std::set<uint32_t> mapped;
    // The set counts a glyph once, however many codes lead to it. If five codes map to glyphs 3,
    // 3, 4, 7 and 7 in a font of 10 glyphs, the label reports 5 unicodes, 3 of 10 glyphs and 7
    // unmapped. A glyph count of zero or less gives the limit 0, so nothing is inserted.
    for (uint32_t i = 0; i < codes->count; ++i)
        if (codes->entries[i].glyph < uint32_t(glyphs > 0 ? glyphs : 0))
            mapped.insert(codes->entries[i].glyph);
    m_statistics_label->setText(tr("Unicode Statistics: %1 unicodes mapped to %2 of %3 glyphs, %4 glyphs unmapped.")
                                    .arg(codes->count)
                                    .arg(mapped.size())
                                    .arg(glyphs)
                                    .arg(glyphs - int(mapped.size())));
}

// Offers the model's words to the fields of the active rows and returns how many fields took up a
// proposal. The conversion to int keeps the 32 bits, so a word with its top bit set is passed as a
// negative number.
int OTFCheckerCharacterRanges::proposeWords()
{
    int count = 0;
    for (const WordRow &f : m_rows)
        if (f.isActive())
            count += f.edit()->mediator().setChecked(int(*f.computedWord()));
    return count;
}

// Used after a calculation, where the user expects an answer: the label gets a text even if there
// is nothing to apply.
void OTFCheckerCharacterRanges::checkEntriesC()
{
    m_message_label->setText(applyHintText(proposeWords() > 0));
}

// Used after each edit of a bit in the model. Once the edited words raise no proposal any more,
// the label is emptied instead of reporting a result.
void OTFCheckerCharacterRanges::checkEntriesE()
{
    if (proposeWords() == 0)
        m_message_label->clear();
    else
        m_message_label->setText(applyHintText(true));
}

// The statistics do not depend on the calculation. They are refreshed even if computeRanges
// failed, for instance because the OS/2 table is absent while the cmap can be read.
void OTFCheckerCharacterRanges::checkRanges()
{
    if (computeRanges())
        checkEntriesC();
    if (m_model->hasUnicodeRows())
        updateStatistics();
}

// The pending proposals are dropped before the model is reset. The cache stays valid, so a new
// check can show the same proposal without calculating.
void OTFCheckerCharacterRanges::uncheckRanges()
{
    for (const WordRow &f : m_rows)
        if (f.isActive())
            f.edit()->mediator().updateCheck(false);
    m_message_label->clear();
    m_model->reset();
}

// The fields are written first. Only then is the stored record fetched again, so that the model is
// reset to the values just applied and not to the old ones.
void OTFCheckerCharacterRanges::applyRanges()
{
    for (const WordRow &f : m_rows)
        if (f.isActive())
            f.edit()->mediator().updateCheck(true);
    m_message_label->clear();
    m_model->setStoredRecord(storedOS2Record());
    m_model->reset();
}

void OTFCheckerCharacterRanges::watchFormat()
{
    QZOVffNode *owner = m_xnode.owner();
    QZOVffSelection *last = owner ? owner->lastChangeSelection() : nullptr;
    // The paths are compared in both directions, because a change can lie below the OS/2 struct,
    // such as a single field, or above it, such as the whole table.
    if (last && last->hasNodepath() && !m_os2.isNull() &&
        (nodePathStartsWith(last->nodepath(), m_os2.path()) || nodePathStartsWith(m_os2.path(), last->nodepath()))) {
        m_model->setStoredRecord(storedOS2Record());
        bool changed = false;
        // A word with a pending proposal keeps its edited bits, so a change elsewhere does not
        // discard what the user has not yet decided. The view is refreshed once after the loop and
        // only if a word changed.
        for (int w = 0; w < m_rows.size(); ++w)
            if (m_rows[w].isActive() && !m_rows[w].edit()->mediator().isCheckPending())
                changed |= m_model->resetRangeWord(w, false);
        if (changed)
            m_model->updateValues();
    }
    // This happens for changes outside the OS/2 table too, since the result also depends on the
    // cmap.
    m_computed = false;
}

// Chooses the words this page works on. Rows left inactive are hidden, and proposing, applying,
// dropping and printing pass them over. With mask 48 only rows 4 and 5 remain, and the statistics
// are shown only if the model has Unicode rows.
void OTFCheckerCharacterRanges::setRangeSupport(int mask)
{
    for (int w = 0; w < m_rows.size(); ++w) {
        WordRow &f = m_rows[w];
        f.setActive(mask & (1 << w));
        f.nameLabel()->setVisible(f.isActive());
        f.edit()->setVisible(f.isActive());
        f.descriptionLabel()->setVisible(f.isActive());
    }
    m_model->setRows(mask);
    m_ranges_table->setModel(m_model);
    m_ranges_table->setRootIndex(QModelIndex());
    // The columns can be measured only after the model is set. Column 2 is then widened to 7/3 of
    // its fitted width, for example from 90 to 210 pixels.
    m_ranges_table->resizeColumnsToContents();
    m_ranges_table->setColumnWidth(2, m_ranges_table->columnWidth(2) * 7 / 3);
    m_ranges_table->horizontalHeader()->setStretchLastSection(true);
    const bool statistics = m_model->hasUnicodeRows();
    m_statistics_label->setVisible(statistics);
    m_statistics_line->setVisible(statistics);
}

// Builds the printout from what the page shows now, including proposals not yet applied. The first
// table lists the active words, the second the bits of the model. Text taken from widgets and the
// model is escaped, so a character such as < cannot break the markup.
QString OTFCheckerCharacterRanges::rangesHtml() const
{
    const QString title = window()->windowTitle() + QStringLiteral(" - ") +
                          (parentWidget() ? parentWidget()->windowTitle() : QString());
    QString html = QStringLiteral("<html>\n<head>\n<title>%1</title>\n</head>\n<body>\n<h2>%1</h2>\n").arg(escaped(title));
    html += QStringLiteral("<p><b>%1</b></p>\n<table>\n<thead>\n<tr><th>%2</th><th>%3</th><th>%4</th></tr></thead>")
                .arg(escaped(m_os2_group->title() + tr(", entrywise")), QStringLiteral("Name"), QStringLiteral("Value"),
                     QStringLiteral("Comment"));
    for (const WordRow &f : m_rows) {
        if (!f.isActive())
            continue;
        // All four values go into one arg call, which fills the places in a single pass. A percent
        // sign followed by a digit inside a description is therefore not taken for another place.
        // Red marks a value that is proposed but not stored.
        html += QStringLiteral("<tr><td>%1</td><td style=\"color: %2\">%3</td><td>%4</td></tr>")
                    .arg(escaped(f.nameLabel()->text()),
                         f.edit()->mediator().isCheckPending() ? QStringLiteral("red") : QStringLiteral("black"),
                         escaped(f.edit()->text()), escaped(f.descriptionLabel()->text()));
    }
    html += QStringLiteral("</table>\n");
    html += QStringLiteral("<p><b>%1</b></p>\n<p><table>\n<thead>\n<tr>").arg(escaped(m_os2_group->title() + tr(", bitwise")));
    const int columns = m_model->columnCount();
    for (int c = 0; c < columns; ++c)
        html += QStringLiteral("<th>%1</th>").arg(escaped(m_model->headerData(c, Qt::Horizontal).toString()));
    html += QStringLiteral("</tr></thead>\n");
    for (int r = 0; r < m_model->rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c) {
            const QModelIndex cell = m_model->index(r, c);
            const QVariant brush = m_model->data(cell, Qt::ForegroundRole);
            if (brush.canConvert<QBrush>() && brush.isValid())
                html += QStringLiteral("<td style=\"color: %1\">").arg(brush.value<QBrush>().color().name());
            else
                html += QStringLiteral("<td>");
            const QString text = escaped(m_model->data(cell).toString());
            // Only cells with a check state get a box, printed as [x] or [ ]; partly checked
            // counts as not checked.
            const QVariant check = m_model->data(cell, Qt::CheckStateRole);
            if (check.isValid())
                html += QStringLiteral("[%1] %2</td>")
                            .arg(check.toInt() == int(Qt::Checked) ? QStringLiteral("x") : QStringLiteral(" "), text);
            else
                html += QStringLiteral("%1</td>").arg(text);
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table></p>\n</body>\n</html>\n");
    return html;
}

// Cancelling the print dialog ends the method before the document is built.
void OTFCheckerCharacterRanges::printRanges()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!runPrintDialog(&printer, this, QAbstractPrintDialog::PrintToFile))
        return;
    QTextDocument document;
    document.setHtml(rangesHtml());
    document.print(&printer);
}
