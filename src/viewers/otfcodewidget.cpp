/*
 * Shows which character codes lead to the current glyph in each 'cmap' subtable of a font, and
 * lets the user add or remove them. OTFCodeWidget builds one OTFSubCodeWidget row per subtable and
 * passes it the glyph id and the paths of changed nodes. A row finds its mapping node by path,
 * fills its combo boxes from the node's records, writes edits through the file and then reads the
 * records again. A rebuild gives new rows no glyph id, so setCharIndex has to follow it.
 */
#include "otfcodewidget.h"

#include "qzovffcmapnodes.h"
#include "qzovfflist.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffselection.h"
#include "qzovffvalue.h"
#include "qzovnodetypes.h"
#include "qzovvalidator.h"
#include "sfntcmap.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Null when the item has no value node of that name. The rows use this as a test: no "varSelector"
// validator means the subtable has no selector column.
QZOVValidator *validatorFor(QObject *parent, QZOVffNode *item, const char *name)
{
    auto *value = item ? qobject_cast<QZOVffValue *>(item->child(name)) : nullptr;
    if (!value)
        return nullptr;
    return new QZOVValidator(parent, value->valueType(),
                             value->isHexMode() ? QZOVValidator::MODE_HEX : QZOVValidator::MODE_DEC);
}

// Gives the first captured number, or -1 with found false when the pattern does not match.
int capturedNumber(const QRegularExpression &re, const QString &text, bool *found)
{
    const QRegularExpressionMatch m = re.match(text);
    *found = m.hasMatch();
    return *found ? m.captured(1).toInt() : -1;
}

} // namespace

OTFSubCodeWidget::OTFSubCodeWidget(QZOVffList *list, QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    if (list) {
        // The list must have the wanted subtable selected at this moment, as the index is read
        // from its current item. The row keeps a path and not the mapping node, which
        // mappingNode() looks up again for each use.
        m_subtable = list->currentIndex();
        m_file = list->fileNode();
        m_mappingPath = list->nodePath() + "/GlyphMapping";
    }
    m_label = new QLabel(this);
    m_codeCombo = new QComboBox(this);
    m_varselCombo = new QComboBox(this);
    m_button = new QPushButton(tr("del"), this);
    m_button->setMaximumWidth(60);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    layout->addWidget(m_label);
    layout->addWidget(m_codeCombo);
    layout->addWidget(m_varselCombo);
    layout->addWidget(m_button);
    // With the width hint ignored, a long subtable comment in the label does not force the panel
    // wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    updateLabel();
    setupEditors();
    connect(m_button, &QPushButton::pressed, this, &OTFSubCodeWidget::removeCode);
}

OTFSubCodeWidget::~OTFSubCodeWidget() = default;

QZOVffCmapCodeList *OTFSubCodeWidget::mappingNode() const
{
    return m_file && !m_mappingPath.isEmpty() ? dynamic_cast<QZOVffCmapCodeList *>(m_file->findNode(m_mappingPath))
                                              : nullptr;
}

// The count is 0 whenever the result is null. Callers fetch the records anew for each operation
// and do not keep them across an edit.
const CmapMapping *OTFSubCodeWidget::codeRecords(uint32_t *count) const
{
    *count = 0;
    QZOVffCmapCodeList *codes = mappingNode();
    const CmapMapping *records = codes ? codes->codeRecords(count) : nullptr;
    if (!records)
        *count = 0;
    return records;
}

void OTFSubCodeWidget::updateLabel()
{
    QZOVffCmapCodeList *codes = mappingNode();
    QZOVffNode *subtable = codes ? codes->parentNode() : nullptr;
    m_label->setText(QStringLiteral("(%1) ").arg(m_subtable) +
                     (subtable ? dictNodeComment(subtable) : QStringLiteral("unknown")));
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void OTFSubCodeWidget::setupEditors()
{
    QZOVffCmapCodeList *codes = mappingNode();
    // The first entry serves as the model for the number type and the hex or decimal mode of each
    // column. With no entry the validators stay null, which the other methods take as a sign to do
    // nothing.
    if (codes && codes->selectItem(0)) {
        m_codeValidator = validatorFor(this, codes, "Code");
        m_varselValidator = validatorFor(this, codes, "varSelector");
        m_gidValidator = validatorFor(this, codes, "GID");
    }
    for (QComboBox *combo : {m_codeCombo, m_varselCombo}) {
        combo->setMaximumWidth(110);
        // Typed text must not become an item by itself; items come only from refreshCodes, which
        // keeps them equal to the records.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Has to precede setValidator and lineEdit() below, because a combo box has a line edit
        // only once it is editable.
        combo->setEditable(true);
        connect(combo, &QComboBox::currentIndexChanged, this, &OTFSubCodeWidget::setCurrentCodeVarselComboIndex);
    }
    m_codeCombo->setValidator(m_codeValidator);
    m_varselCombo->setValidator(m_varselValidator);
    // Only the code field starts an addition; the selector is taken as it stands then, so it has
    // to be entered first. The signal also comes when the field loses focus, not just on Return.
    connect(m_codeCombo->lineEdit(), &QLineEdit::editingFinished, this, &OTFSubCodeWidget::addCode);
    m_varselCombo->setVisible(m_varselValidator != nullptr);
    // A subtable without entries offers nothing to type into.
    m_codeCombo->setEnabled(m_codeValidator != nullptr);
    m_varselCombo->setEnabled(m_varselValidator != nullptr);
}

bool OTFSubCodeWidget::glyphFits(int gid) const
{
    if (gid < 0)
        return false;
    // Without a validator the limit is that of a 16-bit glyph id; otherwise it is the range of the
    // GID field itself.
    if (!m_gidValidator)
        return gid <= 0xFFFF;
    return m_gidValidator->isIntInRange(gid);
}

void OTFSubCodeWidget::setCharIndex(int gid)
{
    if (gid == m_gid)
        return;
    m_gid = gid;
    refreshCodes();
}

void OTFSubCodeWidget::refreshCodes()
{
    // While the lists are refilled they differ in length, and an index change in one must not be
    // carried over to the other.
    const QSignalBlocker codeBlocker(m_codeCombo);
    const QSignalBlocker varselBlocker(m_varselCombo);
    m_codeCombo->clear();
    m_varselCombo->clear();
    m_codeCombo->clearEditText();
    m_varselCombo->clearEditText();
    if (!m_codeValidator || m_gid < 0)
        return;
    // The subtable cannot refer to this glyph, so both fields are locked until a glyph that fits
    // arrives and the end of this method enables them again.
    if (!glyphFits(m_gid)) {
        m_codeCombo->setEnabled(false);
        m_varselCombo->setEnabled(false);
        return;
    }
    uint32_t count = 0;
    const CmapMapping *records = codeRecords(&count);
    // Each search resumes just past the last hit: with hits at records 3 and 7 it starts at 0, 4
    // and 8, and the last one ends the loop. Each hit adds one item to both boxes, so equal rows
    // belong to the same record.
    for (int e = ttcmapUvsFindGidFrom(uint32_t(m_gid), count, records, 0); e >= 0;
         e = ttcmapUvsFindGidFrom(uint32_t(m_gid), count, records, e + 1)) {
        m_codeCombo->addItem(m_codeValidator->intToText(int(records[e].code)));
        if (m_varselValidator)
            m_varselCombo->addItem(m_varselValidator->intToText(int(records[e].selector)));
    }
    if (m_codeCombo->count() > 0)
        setCurrentCodeVarselComboIndex(0);
    m_codeCombo->setEnabled(true);
    m_varselCombo->setEnabled(m_varselValidator != nullptr);
}

// The caller must have checked m_codeValidator. The selector is 0 when the subtable has no
// selector column, and the outputs count only when the result is true.
bool OTFSubCodeWidget::readValues(uint32_t *code, uint32_t *selector) const
{
    bool ok = false;
    *code = uint32_t(m_codeValidator->textToInt(m_codeCombo->currentText(), &ok));
    if (!ok)
        return false;
    *selector = 0;
    if (m_varselValidator) {
        *selector = uint32_t(m_varselValidator->textToInt(m_varselCombo->currentText(), &ok));
        if (!ok)
            return false;
    }
    return true;
}

void OTFSubCodeWidget::selectRow(uint32_t code, uint32_t selector)
{
    // The texts are made by the same validators as the items in refreshCodes, so number base and
    // format agree. If no row matches, the selection stays as it was.
    const QString codeText = m_codeValidator->intToText(int(code));
    const QString varselText = m_varselValidator ? m_varselValidator->intToText(int(selector)) : QString();
    for (int row = 0; row < m_codeCombo->count(); ++row) {
        if (m_codeCombo->itemText(row) != codeText)
            continue;
        if (m_varselValidator && m_varselCombo->itemText(row) != varselText)
            continue;
        setCurrentCodeVarselComboIndex(row);
        return;
    }
}

// Maps the typed code to the current glyph. A code the subtable lacks gets a new entry, while a
// code that leads to another glyph has its existing entry changed, so one code never gets two
// glyphs here.
void OTFSubCodeWidget::addCode()
{
    uint32_t c = 0, s = 0;
    // The validator test must come before readValues, which uses it unchecked.
    if (!m_codeValidator || m_gid < 0 || !m_file || !readValues(&c, &s))
        return;
    uint32_t count = 0;
    const CmapMapping *records = codeRecords(&count);
    QZOVffCmapCodeList *codes = mappingNode();
    if (!codes || !records)
        return;
    // A glyph id the subtable cannot hold would be stored cut short.
    if (!glyphFits(m_gid)) {
        refreshCodes();
        return;
    }
    const uint32_t g = uint32_t(m_gid);
    const int same = m_varselValidator ? ttcmapUvsFindCodeSelectorGid(c, s, g, count, records)
                                       : ttcmapUvsFindCodeGid(c, g, count, records);
    // Already mapped this way. This is the usual case when the field merely loses focus, and it
    // must not count as an edit.
    if (same >= 0)
        return;
    // Now without the glyph id, to find an entry that ties the code to another glyph. If code 0x41
    // sits in record 5 with glyph 36 and the current glyph is 40, e is 5 and only its GID is
    // rewritten.
    const int e = m_varselValidator ? ttcmapUvsFindCodeSelector(c, s, count, records)
                                    : ttcmapUvsFindCode(c, count, records);
    bool done = false;
    if (e < 0) {
        // The fields are then written to item 0, so this relies on the new entry being placed
        // first.
        if (m_file->growSelection(QZOVffSelection(m_mappingPath, -1, -1), 1, false)) {
            bool written = true;
            {
                // Holds back the file's signals until all fields are set, so nobody sees a
                // half-filled entry. The block ends before touchSelection, whose notice has to get
                // out.
                const QSignalBlocker blocker(m_file.data());
                // The call stands to the left of && so that each field is written even if an
                // earlier one failed.
                written = m_file->setIntValue(m_mappingPath + "#0/Code", int(c), false) && written;
                if (m_varselValidator)
                    written = m_file->setIntValue(m_mappingPath + "#0/varSelector", int(s), false) && written;
                written = m_file->setIntValue(m_mappingPath + "#0/GID", int(g), false) && written;
            }
            m_file->touchSelection(QZOVffSelection(m_mappingPath, -1, -1), 5, true);
            done = written;
        }
    } else if (!codes->isReadOnly()) {
        // A value node takes any write; the list says whether the file may change.
        done = m_file->setIntValue(m_mappingPath + "#" + QByteArray::number(e) + "/GID", int(g), true);
    }
    // Whatever the node model kept, the rows show it, not the typed text.
    refreshCodes();
    // refreshCodes has selected the first row; this moves on to the pair just written.
    if (done)
        selectRow(c, s);
}

void OTFSubCodeWidget::removeCode()
{
    uint32_t c = 0, s = 0;
    if (!m_codeValidator || m_gid < 0 || !m_file || !readValues(&c, &s))
        return;
    uint32_t count = 0;
    const CmapMapping *records = codeRecords(&count);
    if (!records)
        return;
    const uint32_t g = uint32_t(m_gid);
    // The glyph must match as well, so a typed code that belongs to another glyph is not removed
    // from here.
    const int e = m_varselValidator ? ttcmapUvsFindCodeSelectorGid(c, s, g, count, records)
                                    : ttcmapUvsFindCodeGid(c, g, count, records);
    if (e < 0)
        return;
    m_file->removeSelection(QZOVffSelection(m_mappingPath, e, e), 5, true);
    refreshCodes();
}

// Keeps both boxes on the same row. If the user picks row 2 in the selector box, the code box is
// set to 2, which signals and enters here again; by then both indexes are equal and the
// comparisons end it.
void OTFSubCodeWidget::setCurrentCodeVarselComboIndex(int index)
{
    if (m_codeCombo->currentIndex() != index)
        m_codeCombo->setCurrentIndex(index);
    if (m_varselValidator && m_varselCombo->currentIndex() != index)
        m_varselCombo->setCurrentIndex(index);
}

void OTFSubCodeWidget::watchFormat(const char *path)
{
    static const QRegularExpression mapping(QStringLiteral("cmap/List#([0-9]+)/GlyphMapping"));
    static const QRegularExpression subtable(QStringLiteral("cmap/List#([0-9]+)"));
    const QString text = QString::fromLatin1(path ? path : "");
    bool found = false;
    // The longer pattern goes first because the shorter one matches its paths too.
    // "cmap/List#2/GlyphMapping#5/GID" refreshes the codes of row 2, while another path below
    // "cmap/List#2" only renews its label.
    int n = capturedNumber(mapping, text, &found);
    if (found) {
        if (n == m_subtable)
            refreshCodes();
        return;
    }
    n = capturedNumber(subtable, text, &found);
    if (found && n == m_subtable)
        updateLabel();
}

OTFCodeWidget::OTFCodeWidget(QWidget *parent, Qt::WindowFlags flags) : QFrame(parent, flags)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(3);
}

OTFCodeWidget::~OTFCodeWidget() = default;

void OTFCodeWidget::setOTF(QZOVffOTF *file, int fontIndex)
{
    m_file = file;
    // setFontIndex rebuilds even when the index is unchanged, so a new file with the same index
    // still gets new rows.
    setFontIndex(fontIndex);
}

void OTFCodeWidget::setFontIndex(int fontIndex)
{
    m_fontIndex = fontIndex;
    rebuild();
}

void OTFCodeWidget::setCharIndex(int gid)
{
    // Remembered here as well, because watchFormat needs it for the rows it has rebuilt.
    m_gid = gid;
    for (OTFSubCodeWidget *row : rows())
        row->setCharIndex(gid);
}

QList<OTFSubCodeWidget *> OTFCodeWidget::rows() const
{
    QList<OTFSubCodeWidget *> out;
    // Skips rows that have been destroyed in the meantime, whose QPointer is then null.
    for (const QPointer<OTFSubCodeWidget> &row : m_rows)
        if (row)
            out.append(row.data());
    return out;
}

void OTFCodeWidget::rebuild()
{
    delete m_heading;
    m_heading = nullptr;
    for (const QPointer<OTFSubCodeWidget> &row : m_rows) {
        if (row) {
            // deleteLater keeps the row alive until control returns to the event loop, in case its
            // own edit led here and its method is still running. Until then it must be hidden and
            // out of the layout.
            row->hide();
            m_layout->removeWidget(row);
            row->deleteLater();
        }
    }
    m_rows.clear();
    QZOVffOTFMainNode *font = m_file ? QZOVffOTF::fontNodeOf(m_file, m_fontIndex) : nullptr;
    auto *list = font ? dynamic_cast<QZOVffList *>(m_file->findNode(font->nodePath() + "/cmap/List")) : nullptr;
    if (!list || !list->selectItem(0))
        return;
    m_heading = new QLabel(tr("'cmap' subtable codes:"), this);
    m_layout->addWidget(m_heading);
    // selectItem does two jobs: it makes item i current for the row's constructor to read, and it
    // ends the loop when there is no such item.
    for (int i = 0; list->selectItem(i); ++i) {
        auto *row = new OTFSubCodeWidget(list, this);
        m_layout->addWidget(row);
        m_rows.append(row);
    }
}

void OTFCodeWidget::watchFormat(const char *path)
{
    // Paths ending at the font, the 'cmap', its list or a whole GlyphMapping call for new rows. A
    // row creates its validators only in its constructor, so a subtable that gains its first entry
    // becomes editable only through a rebuild. A path to a single entry, such as
    // "cmap/List#2/GlyphMapping#5/GID", goes to the existing rows instead.
    static const QRegularExpression structural(QStringLiteral(
        "^/TTC$|^/TTC/OTF([0-9]+)$|^/OTF$|cmap$|cmap/List#([0-9]+)/GlyphMapping$|cmap/List$"));
    if (structural.match(QString::fromLatin1(path ? path : "")).hasMatch()) {
        rebuild();
        for (OTFSubCodeWidget *row : rows())
            row->setCharIndex(m_gid);
        return;
    }
    for (OTFSubCodeWidget *row : rows())
        row->watchFormat(path);
}
