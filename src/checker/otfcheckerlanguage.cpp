/*
 * Shows how far the mapped characters of one font cover scripts and languages. Choosing a font
 * stores its cmap node and index and drops earlier results; a check then reads the font's codes,
 * hands them to the model and writes the counts. Selecting rows in the tree narrows the glyph view
 * and fills the text of missing characters. A change of format that touches the cmap node puts the
 * page back to its unchecked state. The printouts are built from what the model and the widgets
 * hold at that moment.
 */
#include "otfcheckerlanguage.h"

#include "qzovffotf.h"
#include "qzovffprint.h"
#include "qzovffselection.h"
#include "qzovsettings.h"
#include "qzovunicodelanguagemodel.h"
#include "uclist.h"

#include <QApplication>
#include <QBrush>
#include <QItemSelectionModel>
#include <QPrinter>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace {

// Ties a checkbox to the settings key of its state. The box is a pointer to member, so the table
// can be constant and exist before any page does; this->*(f.box) finds the box of a given page.
struct Filter {
    QCheckBox *Ui::OTFCheckerLanguage::*box;
    const char *key;
};

// The constructor and exchangeSettings both loop over this table, so an entry added here is
// connected and stored at once. updateSupportLevelsShown names the boxes itself and has to be
// extended separately.
const Filter kFilters[] = {
    {&Ui::OTFCheckerLanguage::m_misscri_checkbox, "/display/checker/language/misscri"},
    {&Ui::OTFCheckerLanguage::m_mislang_checkbox, "/display/checker/language/mislang"},
    {&Ui::OTFCheckerLanguage::m_faulty_checkbox, "/display/checker/language/faulty"},
    {&Ui::OTFCheckerLanguage::m_complete_checkbox, "/display/checker/language/complete"},
};

// The background colour of a cell as #rrggbb, empty without a brush.
QString cellColour(const QModelIndex &index)
{
    // Both tests are needed: a cell may have no brush at all, and a brush without a pattern still
    // carries a colour, black by default, which would end up in the printout.
    const QVariant brush = index.data(Qt::BackgroundRole);
    if (!brush.canConvert<QBrush>() || brush.value<QBrush>().style() == Qt::NoBrush)
        return QString();
    return brush.value<QBrush>().color().name();
}

// Escaped because the text goes straight into markup, where a < or & in a name would break the
// table.
QString cellText(const QModelIndex &index)
{
    return index.data(Qt::DisplayRole).toString().toHtmlEscaped();
}

} // namespace

OTFCheckerLanguage::OTFCheckerLanguage(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
    m_model = new QZOVUnicodeLanguageModel(this);
    m_language_tree->setModel(m_model);
    m_language_tree->setRootIndex(QModelIndex());
    // The toggled signals tell only of later changes, so the initial state of the boxes is passed
    // to the model by hand.
    updateSupportLevelsShown();
    connect(m_printstatus_button, &QPushButton::clicked, this, &OTFCheckerLanguage::printLanguages);
    connect(m_printglyphs_button, &QPushButton::clicked, this, &OTFCheckerLanguage::printGlyphMapping);
    connect(m_printmissing_button, &QPushButton::clicked, this, &OTFCheckerLanguage::printMissingGlyphs);
    connect(m_check_button, &QPushButton::clicked, this, &OTFCheckerLanguage::checkLanguages);
    connect(m_uncheck_button, &QPushButton::clicked, this, &OTFCheckerLanguage::uncheckLanguages);
    for (const Filter &f : kFilters)
        connect(this->*(f.box), &QCheckBox::toggled, this, &OTFCheckerLanguage::updateSupportLevelsShown);
    // The selection model is created by setModel, so this must come after it. Setting another
    // model later would bring a new selection model and leave this connection behind.
    connect(m_language_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &OTFCheckerLanguage::updateSelectionInfo);
    // The main window lives floors above; it is found by its object name and
    // reached through its slot's signature.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // Testing for the slot first avoids the runtime warning of a string-based connect that
        // finds no match. indexOfSlot wants the normalized signature, hence no spaces after the
        // comma.
        if (top->objectName() == QLatin1String("PivraMainWindow") &&
            top->metaObject()->indexOfSlot("makeGlyphViewWindow(QZOVffFile*,const char*)") >= 0) {
            connect(m_fontwidget, SIGNAL(takeNode(QZOVffFile*,const char*)), top,
                    SLOT(makeGlyphViewWindow(QZOVffFile*,const char*)));
            // One receiver is enough; with a second one each takeNode would be delivered twice.
            break;
        }
    }
    activateWatchFormat(true);
}

OTFCheckerLanguage::~OTFCheckerLanguage() = default;

void OTFCheckerLanguage::exchangeSettings(bool write)
{
    for (const Filter &f : kFilters)
        QZOVSettings::exchange(QString::fromLatin1(f.key), this->*(f.box), write);
}

void OTFCheckerLanguage::setOTF(QZOVffOTF *file, uint fontIndex)
{
    // Index and node are set before the updates below, because updateFontWidget reads both.
    // Without a file or a matching font the node becomes null.
    m_fontIndex = int(fontIndex);
    QZOVffXNode font = file ? QZOVffOTF::fontXNodeOf(QZOVffXNode(file), int(fontIndex)) : QZOVffXNode();
    m_xnode = font.isNull() ? QZOVffXNode() : font.childXNode("cmap");
    updateFontWidget();
    uncheckLanguages();
}

void OTFCheckerLanguage::setFontIndex(int index)
{
    // The page keeps no file pointer of its own and gets the file back from the current node.
    // Negative indices, as a combo box sends without a selection, are ignored.
    if (index >= 0)
        setOTF(QZOVffOTF::fileOf(m_xnode.owner()), uint(index));
}

void OTFCheckerLanguage::updateFontWidget()
{
    QZOVffNode *file = m_xnode.owner();
    QZOVffFont *font = file ? QZOVff::toFont(file) : nullptr;
    const int fontIndex = m_fontIndex;
    const int key = font ? font->unicodeKey(fontIndex) : -1;
    m_fontwidget->setFontInfo(file, fontIndex);
    if (key == -1)
        return;
    // The widget's encoding is one above the font's key, so key 0 is passed as 1. With key -1 the
    // method has already returned and the old label stays.
    m_fontwidget->setFontEncoding(key + 1);
    m_fontwidget_label->setText(tr("Glyph Set: %1").arg(font->keyName(fontIndex, key)));
}

bool OTFCheckerLanguage::computeCoverage()
{
    // A result is reused until uncheckLanguages calls setUnicodes without codes.
    if (m_model->computed())
        return true;
    QZOVffNode *file = m_xnode.owner();
    QZOVffFont *font = file ? QZOVff::toFont(file) : nullptr;
    std::vector<int32_t> codes;
    if (font && m_xnode.node()) {
        ZOVCodeGidList list;
        const int fontIndex = m_fontIndex;
        // Any result other than 1 leaves the codes empty, and the model is then given a count of
        // 0.
        if (font->fillUnicodeCodeGidList(fontIndex, &list) == 1) {
            list.sort(1);
            bool negative = false;
            codes.reserve(list.count());
            for (uint32_t i = 0; i < list.count(); ++i) {
                // Codes past the signed range read as negative and are sorted anew.
                const auto code = int32_t(list.codeAt(i).number);
                // For example 0x80000000 turns into -2147483648: last in unsigned order, but first
                // in the signed order of the vector. One such code is enough to need the second
                // sort.
                negative = negative || code < 0;
                codes.push_back(code);
            }
            if (negative)
                std::sort(codes.begin(), codes.end());
        }
    }
    m_model->setUnicodes(codes.data(), int(codes.size()));
    return m_model->computed();
}

void OTFCheckerLanguage::checkLanguages()
{
    computeCoverage();
    m_language_tree->clearSelection();
    // Faulty languages are not counted by the model but derived: 100 in total with 60 complete and
    // 15 missing leaves 25 faulty.
    int complete = 0, missing = 0, total = 0;
    if (m_model->supportCounts(&complete, &missing, &total))
        m_message_label->setText(tr("%1 languages, %2 complete, %3 faulty, %4 missing")
                                     .arg(total)
                                     .arg(complete)
                                     .arg(total - complete - missing)
                                     .arg(missing));
    else
        m_message_label->setText(tr("Status information not available."));
    // Clearing the selection above may run updateSelectionInfo, which fills this view, the label
    // and the code selection. Emptying the view and refreshing the font widget therefore come
    // afterwards.
    m_missing_view->clearText();
    updateFontWidget();
}

void OTFCheckerLanguage::uncheckLanguages()
{
    m_model->setUnicodes();
    m_language_tree->clearSelection();
    m_message_label->setText(tr("Please press the check button."));
    m_missing_view->clearText();
    updateFontWidget();
}

void OTFCheckerLanguage::watchFormat()
{
    QZOVffNode *file = m_xnode.owner();
    QZOVffSelection *change = file ? file->lastChangeSelection() : nullptr;
    if (!change || !change->hasNodepath())
        return;
    const QByteArray changed = change->path();
    const QByteArray watched(m_xnode.path());
    // The prefix test runs both ways, so a change below the cmap node counts as well as one to a
    // node that contains it.
    if (changed.startsWith(watched) || watched.startsWith(changed))
        uncheckLanguages();
}

void OTFCheckerLanguage::updateSupportLevelsShown()
{
    // A ticked box hides its level, hence the negations. The arguments stand in the order of
    // kFilters.
    m_model->setSupportLevelsShown(!m_misscri_checkbox->isChecked(), !m_mislang_checkbox->isChecked(),
                                   !m_faulty_checkbox->isChecked(), !m_complete_checkbox->isChecked());
}

void OTFCheckerLanguage::updateSelectionInfo()
{
    const QItemSelection selection = m_language_tree->selectionModel()->selection();
    // The path becomes the first line of the missing text, so the printout made from that view
    // names its font.
    const QString path = m_xnode.owner() ? m_xnode.filePath() : QString();
    m_missing_view->setText(path + QLatin1Char('\n') + m_model->missingUnicodesText(selection));
    m_fontwidget_label->setText(m_model->selectionTitle(selection));
    ZOVIndexSelection codes = m_model->mappedUnicodes(selection);
    // An empty selection would show every glyph; a code no font maps shows none.
    if (!codes.hasItems())
        codes.add(0xFFFFFFFFu);
    m_fontwidget->setCodeSelection(codes);
}

QString OTFCheckerLanguage::languagesHtml() const
{
    const QWidget *top = window();
    const QWidget *up = parentWidget();
    const QString title =
        ((top ? top->windowTitle() : QString()) + QStringLiteral(" - ") + (up ? up->windowTitle() : QString()))
            .toHtmlEscaped();
    QString html = QStringLiteral("<html>\n<head>\n<title>%1</title>\n</head>\n<body>\n<h2>%1</h2>\n").arg(title);
    html += QStringLiteral("<p><table>\n<thead>\n<tr>");
    const int columns = m_model->columnCount();
    // The first heading and each script name span two columns, because a language row starts with
    // an extra cell repeating its script. With 4 model columns on both levels, a script row fills
    // 2 + 3 and a language row 1 + 4, five each.
    for (int c = 0; c < columns; ++c)
        html += QStringLiteral("<th colspan=\"%1\">%2</th>")
                    .arg(c == 0 ? 2 : 1)
                    .arg(m_model->headerData(c, Qt::Horizontal).toString().toHtmlEscaped());
    html += QStringLiteral("</tr></thead>\n");
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex script = m_model->index(row, 0);
        html += QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c) {
            const QModelIndex cell = m_model->index(row, c);
            const QString colour = cellColour(cell);
            // The cell text is the last argument to be filled in, so a %1 inside it cannot be
            // mistaken for a placeholder.
            if (colour.isEmpty())
                html += QStringLiteral("<td colspan=\"%1\">%2</td>").arg(c == 0 ? 2 : 1).arg(cellText(cell));
            else
                html += QStringLiteral("<td style=\"background-color: %1\" colspan=\"%2\">%3</td>")
                            .arg(colour)
                            .arg(c == 0 ? 2 : 1)
                            .arg(cellText(cell));
        }
        html += QStringLiteral("</tr>\n");
        const QString scriptColour = cellColour(script);
        for (int j = 0; j < m_model->rowCount(script); ++j) {
            html += QStringLiteral("<tr>");
            if (scriptColour.isEmpty())
                html += QStringLiteral("<td>%1</td>").arg(cellText(script));
            else
                html += QStringLiteral("<td style=\"background-color: %1\">%2</td>").arg(scriptColour, cellText(script));
            for (int c = 0; c < m_model->columnCount(script); ++c) {
                const QModelIndex cell = m_model->index(j, c, script);
                const QString colour = cellColour(cell);
                if (colour.isEmpty())
                    html += QStringLiteral("<td>%1</td>").arg(cellText(cell));
                else
                    html += QStringLiteral("<td style=\"background-color: %1\">%2</td>").arg(colour, cellText(cell));
            }
            html += QStringLiteral("</tr>\n");
        }
    }
    html += QStringLiteral("</table></p>\n</body>\n</html>\n");
    return html;
}

void OTFCheckerLanguage::printLanguages()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!runPrintDialog(&printer, this, QAbstractPrintDialog::PrintToFile))
        return;
    QTextDocument document;
    document.setHtml(languagesHtml());
    document.print(&printer);
}

void OTFCheckerLanguage::printGlyphMapping()
{
    if (!m_fontwidget->fileNode())
        return;
    // The change is made on a copy of the flags: one bit is off and one on for the print, while
    // the widget keeps its layout.
    const unsigned flags = (m_fontwidget->layoutFlags() & ~0x40000u) | 0x20000u;
    printFontOfNode(this, m_fontwidget->fileNode(), m_fontwidget->fontIndex(), m_fontwidget->fontEncoding(),
                    m_fontwidget->codeSelection(), m_fontwidget->varselSelection(), int(flags), m_fontwidget->columns(),
                    m_fontwidget->zoomIndex(), m_fontwidget_label->text());
}

void OTFCheckerLanguage::printMissingGlyphs()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!runPrintDialog(&printer, this, QAbstractPrintDialog::PrintToFile))
        return;
    QTextDocument document;
    // Set as plain text so that line breaks survive and a < in the path is not read as markup.
    document.setPlainText(m_missing_view->text());
    document.print(&printer);
}
