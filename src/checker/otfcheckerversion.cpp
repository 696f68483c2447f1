/*
 * Fills a checker page with the version values of one font, some at fixed places and some in a
 * varying number of 'name' records. setOTF() picks the font, then finds the records, shows a row
 * for each and binds the fields, in that order, since showing and binding read the record indices
 * found first. After a change at or around the name list the same steps run again, but the fields
 * are bound anew only if the rows now stand for other records.
 */
#include "otfcheckerversion.h"

#include "nodepath.h"
#include "qzovffdisplayhelpers.h"
#include "qzovffnamenodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffselection.h"
#include "qzovlayoutviewservices.h"
#include "sfntname.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

OTFCheckerVersion::OTFCheckerVersion(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
    // The form's own label and field become row 0, so the list is never empty and
    // showVersionRows() has a place for its message.
    m_versionRows.append({m_nameversion_label, m_nameversion_edit, -1});
    connect(&m_xnode, qOverload<>(&QZOVffXNode::formatChanged), this, &OTFCheckerVersion::watchFormat);
}

OTFCheckerVersion::~OTFCheckerVersion() = default;

void OTFCheckerVersion::setOTF(QZOVffOTF *file, uint fontIndex)
{
    QZOVffNode *font = file ? QZOVffOTF::fontNodeOf(file, int(fontIndex)) : nullptr;
    m_xnode.assignNode(font);
    if (font)
        m_nameList = m_xnode.childXNode("name/List");
    else
        m_nameList.clear();
    collectVersionRecords();
    showVersionRows();
    bindFields();
}

void OTFCheckerVersion::setFontIndex(int index)
{
    // The list may have no owner; the font node then leads to the file.
    QZOVffNode *owner = m_nameList.owner() ? m_nameList.owner() : m_xnode.owner();
    if (index >= 0)
        setOTF(QZOVffOTF::fileOf(owner), uint(index));
}

void OTFCheckerVersion::watchFormat()
{
    QZOVffNode *owner = m_xnode.owner();
    QZOVffSelection *last = owner ? owner->lastChangeSelection() : nullptr;
    if (!last || !last->nodepath())
        return;
    const char *changed = last->nodepath();
    const char *list = m_nameList.path();
    // Tested both ways: the change may lie above the list, as when a whole table goes, or inside
    // it, as at one record's string.
    if (!nodePathStartsWith(list, changed) && !nodePathStartsWith(changed, list))
        return;
    const bool changedRows = collectVersionRecords();
    showVersionRows();
    if (changedRows)
        bindFields();
}

// Returns true if a row moved to another record or the number of rows changed. With matches at 4
// and 9, deleting record 2 makes them 3 and 8, and both rows need new bindings.
bool OTFCheckerVersion::collectVersionRecords()
{
    bool changed = false;
    int found = 0;
    auto *list = qobject_cast<QZOVffNameRecordList *>(m_nameList.node());
    const NameTable *table = list ? list->record() : nullptr;
    if (table) {
        for (int n = NameTableFindRecord(table, 0, -1, -1, -1, 5); n >= 0;
             n = NameTableFindRecord(table, n + 1, -1, -1, -1, 5), ++found) {
            // Rows are added but not removed; surplus ones are hidden and serve again later.
            if (found >= m_versionRows.size()) {
                auto *label = new QLabel(m_nameversion_group);
                auto *edit = new QLineEdit(m_nameversion_group);
                m_nameversion_group->layout()->addWidget(label);
                m_nameversion_group->layout()->addWidget(edit);
                m_versionRows.append({label, edit, -1});
            }
            if (m_versionRows[found].recordIndex != n) {
                m_versionRows[found].recordIndex = n;
                changed = true;
            }
        }
    }
    if (found != m_rowsInUse) {
        m_rowsInUse = found;
        changed = true;
    }
    for (int k = found; k < m_versionRows.size(); ++k)
        m_versionRows[k].recordIndex = -1;
    return changed;
}

void OTFCheckerVersion::showVersionRows()
{
    for (int k = 0; k < m_versionRows.size(); ++k) {
        VersionRow &row = m_versionRows[k];
        if (k < m_rowsInUse) {
            row.label->setText(nameRecordLabel(m_nameList, row.recordIndex));
            row.label->show();
            row.edit->show();
            row.edit->setEnabled(true);
            continue;
        }
        row.edit->setEnabled(false);
        if (k == 0) {
            row.label->setText(m_nameList.isValid() ? tr("no version strings in 'name' table")
                                                    : tr("'name' table is missing"));
            // This text stays until the row is used again; the count then rises from 0, which
            // makes watchFormat() bind the field to its record.
            row.edit->setText(QStringLiteral("none"));
        } else {
            row.label->hide();
            row.edit->hide();
        }
    }
}

void OTFCheckerVersion::bindFields()
{
    // Old mediators go first, or a field would stay tied to its former node as well.
    deleteChildMediators(this);
    if (!m_xnode.isValid()) {
        for (QLineEdit *edit : {m_headfontrevision_edit, m_cffversion_edit, m_cffcidfontversion_edit,
                                m_cffcidfontrevision_edit})
            edit->clear();
        return;
    }
    const struct {
        const char *path;
        QLineEdit *edit;
    } fixed[] = {
        {"head/Struct/fontRevision", m_headfontrevision_edit},
        {"CFF /FontInfo/version", m_cffversion_edit},
        {"CFF /FontInfo/CIDFontVersion", m_cffcidfontversion_edit},
        {"CFF /FontInfo/CIDFontRevision", m_cffcidfontrevision_edit},
    };
    for (const auto &f : fixed) {
        // A field whose node is missing stays empty and unbound.
        if (!watchValue(f.path, f.edit))
            f.edit->clear();
    }
    for (int k = 0; k < m_rowsInUse; ++k)
        watchValue(m_nameList.childXNode(m_versionRows[k].recordIndex, "nameString"), m_versionRows[k].edit);
}
