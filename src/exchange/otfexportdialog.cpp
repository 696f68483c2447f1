/*
 * Runs the export dialog: an output kind has a check box, a path field and a browse button, tied
 * together by one index that also selects its row in kKinds. The constructor builds the fields and
 * reads the stored check states before it connects signals; setSource then has to run, since it
 * proposes the paths and records which tables the font holds. Toggles pass through the update
 * slots, which keep the feature box and its table boxes in agreement and enable OK. accept asks
 * about existing files first and only then stores folders, states and geometry.
 */
#include "otfexportdialog.h"

#include "qzovhelpers.h"
#include "qzovmessage.h"
#include "qzovpathfunctions.h"
#include "qzovsettings.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QSignalBlocker>

namespace {

struct KindInfo {
    const char *key; // below "/dialog/export/", "/directory/" and "/pathsel/"
    const char *patterns;
    const char *description;
    const char *extension; // proposed; the outline's is remembered
};

// Rows stand in the order of Kind, as do the edits in the constructor and the arrays in kindBox
// and browseButton; a new kind needs its place in all of them. QT_TRANSLATE_NOOP only marks the
// text, which the constructor translates in the same context.
const KindInfo kKinds[OTFExportDialog::KindCount] = {
    {"zov", "*.be *.xq *.zr *.qj *.qq", QT_TRANSLATE_NOOP("OTFExportDialog", "ZOV++ Outline Font File"), nullptr},
    {"zfm", "*.zfm", QT_TRANSLATE_NOOP("OTFExportDialog", "ZOV++ Font Meta Data File"), "zfm"},
    {"cha", "*.cha", QT_TRANSLATE_NOOP("OTFExportDialog", "ZOV++ Character Layout File"), "cha"},
    {"afm", "*.afm", QT_TRANSLATE_NOOP("OTFExportDialog", "Adobe Font Metrics File"), "afm"},
    {"uvs", "*.uvs *.txt", QT_TRANSLATE_NOOP("OTFExportDialog", "Unicode Variation Sequence File"), "uvs"},
    {"fea", "*.fea", QT_TRANSLATE_NOOP("OTFExportDialog", "Feature File"), "fea"},
};

// In the order of Table. These keys share the prefix "/dialog/export/" with those of kKinds and
// with "geometry", so a name used twice would make two entries share one setting.
const char *const kTableKeys[OTFExportDialog::TableCount] = {"base", "gdef", "gpos", "gsub", "name"};

const QString kZovExtensionKey = QStringLiteral("/extension/zov/");

QString key(const char *prefix, const char *name)
{
    return QLatin1String(prefix) + QLatin1String(name);
}

ExportWarningBox &warningBox()
{
    static ExportWarningBox box;
    return box;
}

} // namespace

ExportWarningBox setExportWarningBox(ExportWarningBox box)
{
    ExportWarningBox previous = std::move(warningBox());
    warningBox() = std::move(box);
    return previous;
}

OTFExportDialog::OTFExportDialog(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setupUi(this);
    QLineEdit *const edits[KindCount] = {m_zov_edit, m_zfm_edit, m_cha_edit, m_afm_edit, m_uvs_edit, m_fea_edit};
    for (int k = 0; k < KindCount; ++k)
        m_fields[size_t(k)] = makeExportPathField(
            this, edits[k], {QString::fromLatin1(kKinds[k].patterns)},
            {QCoreApplication::translate("OTFExportDialog", kKinds[k].description)}, key("/pathsel/", kKinds[k].key));
    // Read before the connects below, so restoring the check states runs none of those slots;
    // setSource brings the boxes into agreement later.
    exchangeSettings(false);
    connect(m_zov_browse_button, &QPushButton::clicked, this, &OTFExportDialog::browseAndCheckZovPath);
    for (int k = Zfm; k < KindCount; ++k) {
        ExportPathField *field = m_fields[size_t(k)].get();
        connect(browseButton(k), &QPushButton::clicked, this, [field] { field->browseSavePath(); });
    }
    for (int k = Zov; k <= Uvs; ++k)
        connect(kindBox(k), &QCheckBox::toggled, this, &OTFExportDialog::updateButtons);
    connect(m_fea_checkbox, &QCheckBox::toggled, this, &OTFExportDialog::updateTableCheckboxes);
    for (int t = 0; t < TableCount; ++t)
        connect(tableBox(t), &QCheckBox::toggled, this, &OTFExportDialog::updateFeaCheckbox);
}

OTFExportDialog::~OTFExportDialog() = default;

QCheckBox *OTFExportDialog::kindBox(int kind) const
{
    QCheckBox *const boxes[KindCount] = {m_zov_checkbox, m_zfm_checkbox, m_cha_checkbox,
                                         m_afm_checkbox, m_uvs_checkbox, m_fea_checkbox};
    return kind >= 0 && kind < KindCount ? boxes[kind] : nullptr;
}

QCheckBox *OTFExportDialog::tableBox(int table) const
{
    QCheckBox *const boxes[TableCount] = {m_BASE_checkbox, m_GDEF_checkbox, m_GPOS_checkbox, m_GSUB_checkbox,
                                          m_name_checkbox};
    return table >= 0 && table < TableCount ? boxes[table] : nullptr;
}

QPushButton *OTFExportDialog::browseButton(int kind) const
{
    QPushButton *const buttons[KindCount] = {m_zov_browse_button, m_zfm_browse_button, m_cha_browse_button,
                                             m_afm_browse_button, m_uvs_browse_button, m_fea_browse_button};
    return kind >= 0 && kind < KindCount ? buttons[kind] : nullptr;
}

// For "/fonts/Foo.otf" without stored folders the ZFM path is composed from "Foo", "/fonts" and
// "zfm"; a stored folder takes the place of "/fonts".
void OTFExportDialog::setSource(const QString &fontPath, bool hasUvs, bool hasBase, bool hasGdef, bool hasGpos,
                                bool hasGsub, bool hasName)
{
    QString directory, baseName;
    splitFilePath(fontPath, &directory, &baseName, nullptr);
    const QString zovExtension = QZOVSettings::value(kZovExtensionKey, QStringLiteral("qj")).toString();
    for (int k = 0; k < KindCount; ++k) {
        // An empty stored folder counts as none: the file would land in the
        // working directory.
        QString dir = QZOVSettings::value(key("/directory/", kKinds[k].key), directory).toString();
        if (dir.isEmpty())
            dir = directory;
        const QString extension = kKinds[k].extension ? QString::fromLatin1(kKinds[k].extension) : zovExtension;
        // The base name alone: composeFilePath keeps a name's own folder.
        m_fields[size_t(k)]->setPath(composeFilePath(baseName, dir, extension), true);
    }
    if (!hasUvs)
        m_uvs_checkbox->setChecked(false);
    m_uvs_checkbox->setEnabled(hasUvs);
    m_hasTable = {hasBase, hasGdef, hasGpos, hasGsub, hasName};
    // This ends in updateButtons, so OK and the browse buttons are refreshed even if no box
    // changed its state.
    updateTableCheckboxes();
}

void OTFExportDialog::updateButtons()
{
    for (int k = 0; k < KindCount; ++k)
        browseButton(k)->setEnabled(kindBox(k)->isChecked());
    if (QPushButton *ok = m_button_box->button(QDialogButtonBox::Ok))
        ok->setEnabled(isAcceptable());
}

// The feature file counts only with a table to write: its box checked alone, as can happen for a
// font with none of the five tables, leaves the result false.
bool OTFExportDialog::isAcceptable()
{
    for (int k = Zov; k <= Uvs; ++k)
        if (kindBox(k)->isChecked())
            return true;
    if (!m_fea_checkbox->isChecked())
        return false;
    for (int t = 0; t < TableCount; ++t)
        if (tableBox(t)->isChecked())
            return true;
    return false;
}

// Checking GPOS while the feature box is off turns that box on; updateTableCheckboxes then finds
// GPOS checked and adds no other table. Unchecking the last table turns the feature box off.
void OTFExportDialog::updateFeaCheckbox()
{
    bool any = false;
    for (int t = 0; t < TableCount; ++t)
        any = any || tableBox(t)->isChecked();
    m_fea_checkbox->setChecked(any);
    // setChecked emits nothing when the state stays the same, so the buttons are updated here as
    // well.
    updateButtons();
}

void OTFExportDialog::updateTableCheckboxes()
{
    // Without the blockers each change would run updateFeaCheckbox halfway: with GPOS and GSUB
    // checked and the feature box just cleared, unchecking GPOS would find GSUB still checked and
    // set the feature box again.
    std::array<std::unique_ptr<QSignalBlocker>, TableCount> blocks;
    for (int t = 0; t < TableCount; ++t)
        blocks[size_t(t)] = std::make_unique<QSignalBlocker>(tableBox(t));
    const bool fea = m_fea_checkbox->isChecked();
    bool anyPresentChecked = false;
    for (int t = 0; t < TableCount; ++t) {
        QCheckBox *box = tableBox(t);
        if (m_hasTable[size_t(t)]) {
            box->setEnabled(true);
            if (!fea)
                box->setChecked(false);
            anyPresentChecked = anyPresentChecked || box->isChecked();
        } else {
            box->setChecked(false);
            box->setEnabled(false);
        }
    }
    // Turning the feature box on by itself selects every table the font has; a choice already made
    // is kept.
    if (fea && !anyPresentChecked)
        for (int t = 0; t < TableCount; ++t)
            if (m_hasTable[size_t(t)])
                tableBox(t)->setChecked(true);
    for (auto &b : blocks)
        b.reset();
    updateButtons();
}

void browseAndCheckSavePath(ExportPathField *field, const char *extensions, QWidget *parent, const QString &title)
{
    const QString previous = field->currentPath();
    field->browseSavePath();
    const QString chosen = field->currentPath();
    if (chosen.isEmpty())
        return;
    // The path is checked even if browsing left it as it was, so an unsuitable path that was there
    // before is reported too.
    const QString problem = checkFileName(chosen, extensions);
    if (problem.isEmpty())
        return;
    if (const ExportWarningBox &box = warningBox())
        box(parent, title, problem);
    else
        QMessageBox::warning(parent, title, problem, QMessageBox::Ok);
    postMessage(QCoreApplication::translate("QObject", "[ERROR] %1").arg(problem), true);
    field->setPath(previous, true);
}

void OTFExportDialog::browseAndCheckZovPath()
{
    browseAndCheckSavePath(m_fields[Zov].get(), "be,xq,zr,qj,qq", this, tr("Invalid File Name"));
}

bool OTFExportDialog::confirmReplace()
{
    QStringList names;
    for (int k = 0; k < KindCount; ++k) {
        if (!kindBox(k)->isChecked())
            continue;
        const QString path = m_fields[size_t(k)]->currentPath();
        if (fileExists(path))
            names << QFileInfo(path).fileName();
    }
    return confirmReplaceFiles(names) == QMessageBox::Ok;
}

void OTFExportDialog::accept()
{
    // Declining leaves the dialog open with nothing stored.
    if (!confirmReplace())
        return;
    if (m_zov_checkbox->isChecked()) {
        QString directory, suffix;
        splitFilePath(m_fields[Zov]->currentPath(), &directory, nullptr, &suffix);
        // The key has to equal key("/directory/", "zov"), which setSource reads.
        QZOVSettings::setValue(QStringLiteral("/directory/zov"), directory);
        // Only these are proposed again by setSource; another accepted extension such as qq leaves
        // the stored one unchanged.
        for (const char *remembered : {"be", "xq", "zr", "qj"})
            if (suffix == QLatin1String(remembered))
                QZOVSettings::setValue(kZovExtensionKey, suffix);
    }
    // A kind that is not checked keeps the folder stored for it earlier.
    for (int k = Zfm; k < KindCount; ++k)
        if (kindBox(k)->isChecked())
            QZOVSettings::setValue(key("/directory/", kKinds[k].key),
                                   QFileInfo(m_fields[size_t(k)]->currentPath()).absolutePath());
    exchangeSettings(true);
    QDialog::accept();
}

void OTFExportDialog::exchangeSettings(bool write)
{
    for (int k = 0; k < KindCount; ++k)
        QZOVSettings::exchange(key("/dialog/export/", kKinds[k].key), kindBox(k), write);
    for (int t = 0; t < TableCount; ++t)
        QZOVSettings::exchange(key("/dialog/export/", kTableKeys[t]), tableBox(t), write);
    QZOVSettings::exchangeGeometry(QStringLiteral("/dialog/export/geometry"), this, write);
}
