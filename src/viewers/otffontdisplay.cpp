/*
 * Shows the glyphs of one font in a grid and keeps the controls around it in step. setOTF binds a
 * file, fills the font and glyph key combos, gives the font to the grid and then applies the key.
 * A change of key drops the code and selector ranges, because they were entered for the former
 * one. The view boxes take another path: the mediator collects them and updateFontWidgetShowflags
 * passes the result to the grid. Where a combo is refilled with its signals blocked, the code
 * calls the matching slot itself afterwards.
 */
#include "otffontdisplay.h"

#include "qzovcharsettings.h"
#include "qzovffdisplayhelpers.h"
#include "qzovfffont.h"
#include "qzovfffontwidget.h"
#include "qzovffotf.h"
#include "otfshowflags.h"
#include "qzovffprint.h"
#include "qzovsettings.h"

#include <QEvent>
#include <QFocusEvent>
#include <QSignalBlocker>

namespace {

// The box is a pointer to a form member, so one constant table serves each viewer; the constructor
// resolves it with this->* and registers it under its property number.
struct ViewBox {
    QCheckBox *Ui::OTFFontDisplay::*box;
    int property;
    unsigned mask;
};

const ViewBox kViewBoxes[] = {
    {&Ui::OTFFontDisplay::m_image_checkbox, 1, 0x1},
    {&Ui::OTFFontDisplay::m_outline_checkbox, 3, 0x2},
    {&Ui::OTFFontDisplay::m_points_checkbox, 4, 0x4},
    {&Ui::OTFFontDisplay::m_numbers_checkbox, 5, 0x8},
    {&Ui::OTFFontDisplay::m_fontbox_checkbox, 7, 0xC090},
    {&Ui::OTFFontDisplay::m_hhea_checkbox, 10, 0x300},
    {&Ui::OTFFontDisplay::m_typo_checkbox, 11, 0xC00},
    {&Ui::OTFFontDisplay::m_win_checkbox, 12, 0x3000},
    {&Ui::OTFFontDisplay::m_gridfit_checkbox, 19, 0x100000},
    {&Ui::OTFFontDisplay::m_grayscale_checkbox, 20, 0x200000},
};

// Shared by currentShowFlags and updateFontWidgetShowflags, so that the reported flags and the
// grid start from the same base.
constexpr unsigned kBaseShowFlags = 0x800000 | QZOVCharSettings::ShowWindingFill;

// Keys of the grid's font for the holder's font and index.
bool fillGlyphKeyComboOf(QComboBox *combo, const QZOVffFontInfo &holder, const QString &text, int fallback)
{
    // A holder without a font gets index -1, the same pair setOTF uses for a null file.
    return fillGlyphKeyCombo(combo, holder.font(), holder.font() ? holder.fontIndex() : -1, text, fallback);
}

} // namespace

OTFFontDisplay::OTFFontDisplay(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
    // Clicking the viewer makes its browser editor the current one.
    setFocusPolicy(Qt::StrongFocus);
    m_fontwidget->installEventFilter(this);

    // The boxes must be registered before the first updateFontWidgetShowflags, which reads them
    // through the mediator.
    for (const ViewBox &v : kViewBoxes)
        m_mediator.setPropertyButton(v.property, this->*(v.box));
    updateFontWidgetShowflags();

    // The spin boxes are not connected yet, so their starting values are handed over here.
    m_fontwidget->setZoomIndex(m_zoom_spinbox->value());
    m_fontwidget->setColumns(m_split_spinbox->value());
    m_fontwidget->setHiliteMode(QZOVffCharset::ExtendedHilite);
    m_varselrange_combo->hide();

    connect(&m_mediator, &QZOVCharSettingsMediator::propertyChanged, this,
            &OTFFontDisplay::updateFontWidgetShowflags);
    // This signal also fires when code changes the index, which is why refills of this combo block
    // it. The font combo below uses activated, which answers to the user alone.
    connect(m_code_combo, &QComboBox::currentIndexChanged, this, &OTFFontDisplay::setFontEncoding);
    connect(m_ttc_combo, &QComboBox::activated, this, &OTFFontDisplay::setFontIndex);
    connect(m_split_spinbox, &QSpinBox::valueChanged, m_fontwidget, &QZOVffFontWidget::setColumns);
    connect(m_zoom_spinbox, &QSpinBox::valueChanged, m_fontwidget, &QZOVffFontWidget::setZoomIndex);
    connect(m_fontwidget, &QZOVffFontWidget::selectNode, this, &OTFFontDisplay::selectNode);
    connect(m_fontwidget, &QZOVffFontWidget::takeNode, this, &OTFFontDisplay::takeNode);
    connect(m_button_print, &QPushButton::clicked, this, &OTFFontDisplay::print);
    // Each range box has two paths: emptied text lifts the selection at once, while other text
    // waits until it is confirmed.
    connect(m_coderange_combo, &QComboBox::editTextChanged, this, &OTFFontDisplay::setEmptyCodeSelection);
    connect(m_coderange_combo, &QComboBox::textActivated, this, &OTFFontDisplay::setCodeSelection);
    connect(m_varselrange_combo, &QComboBox::editTextChanged, this, &OTFFontDisplay::setEmptyVarselSelection);
    connect(m_varselrange_combo, &QComboBox::textActivated, this, &OTFFontDisplay::setVarselSelection);
    connect(m_fontwidget, &QZOVffFontWidget::charWidgetPressed, m_fontwidget,
            &QZOVffFontWidget::updateHiliteSelection);

    // The connections above carry values read from the settings on to the grid.
    readSettings();
}

OTFFontDisplay::~OTFFontDisplay() = default;

QZOVffFile *OTFFontDisplay::file() const
{
    return m_file.data();
}

QString OTFFontDisplay::displayName() const
{
    return tr("Font Viewer");
}

unsigned OTFFontDisplay::currentShowFlags() const
{
    return mediatorShowFlags(m_mediator, kBaseShowFlags);
}

// The byte array is kept in a local so that its data outlives the setText call that reads it.
ZOVIndexSelection OTFFontDisplay::parseRanges(const QString &text)
{
    ZOVIndexSelection selection;
    const QByteArray latin = text.toLatin1();
    selection.setText(latin.constData());
    return selection;
}

void OTFFontDisplay::setOTF(QZOVffOTF *file, uint fontIndex)
{
    // Otherwise an attachment change in the former file would still refill the key combo.
    disconnect(m_attachment);
    m_file = file;
    m_fontIndex = file ? fontIndex : 0;
    setDisplayTitle(this, displayName(), file);
    followFilePath(this, file, [this] { setDisplayTitle(this, displayName(), m_file.data()); });
    fillFontIndexCombo(m_ttc_combo, nullptr, file, int(m_fontIndex));
    // The box goes with its combo: a single font has nothing to choose.
    m_ttc_groupbox->setVisible(QZOVff::toFont(file) && QZOVff::toFont(file)->fontCount() >= 0);
    {
        // The grid takes the first key below, once it has the font.
        const QSignalBlocker blocker(m_code_combo);
        fillGlyphKeyCombo(m_code_combo, QZOVff::toFont(file), file ? int(m_fontIndex) : -1, QString(), 0);
    }
    m_fontwidget->setFontInfo(file, file ? int(m_fontIndex) : -1);
    // The blocked combo sent no signal, so the key is applied here; this also clears the ranges
    // and shows or hides the selector box.
    setFontEncoding(m_code_combo->currentIndex());
    if (file)
        m_attachment = connect(file, &QZOVffFile::attachmentChanged, this, &OTFFontDisplay::watchAttachment);
}

// Switches the font within the bound file. The grid gets the index first, because the refill
// behind watchAttachment reads font and index from the grid. "CHA" is the one path that slot acts
// on, so passing it runs the same refill as a real attachment change and keeps the chosen key
// where the new font offers it.
void OTFFontDisplay::setFontIndex(int index)
{
    if (index < 0)
        return;
    m_fontIndex = uint(index);
    m_fontwidget->setFontIndex(index);
    clearRanges();
    watchAttachment("CHA");
}

void OTFFontDisplay::setFocus()
{
    activateWindow();
    QWidget::setFocus();
    // The grid comes last and so ends up with the keyboard focus.
    m_fontwidget->setFocus();
}

void OTFFontDisplay::setFontEncoding(int comboIndex)
{
    m_fontwidget->setFontEncoding(comboIndex);
    clearRanges();
    // The selector box appears just for encodings with a variation part.
    m_varselrange_combo->setVisible(m_fontwidget->encoding().varSize() != 0);
}

// Signals are blocked so that emptying the boxes does not reach the setEmpty slots; both
// selections are then reset in one step. The grid is left alone when neither held anything.
void OTFFontDisplay::clearRanges()
{
    for (QComboBox *combo : {m_coderange_combo, m_varselrange_combo}) {
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->clearEditText();
    }
    if (m_fontwidget->codeSelection().hasItems() || m_fontwidget->varselSelection().hasItems()) {
        m_fontwidget->setCodeVarselSelection(ZOVIndexSelection(), ZOVIndexSelection());
        m_fontwidget->updateDisplay();
    }
}

// By the time a text is confirmed the combo may have taken it into its list, so an entry that
// parses to nothing is removed again. Removal can make a neighbour current and put its text in the
// edit, hence the clearEditText. The callers still apply the empty selection returned here.
ZOVIndexSelection OTFFontDisplay::applyRangeText(QComboBox *combo, const QString &text)
{
    const ZOVIndexSelection selection = parseRanges(text);
    if (!selection.hasItems()) {
        const QSignalBlocker blocker(combo);
        const int index = combo->currentIndex();
        if (index >= 0)
            combo->removeItem(index);
        combo->clearEditText();
    }
    return selection;
}

void OTFFontDisplay::setEmptyCodeSelection(const QString &text)
{
    if (text.isEmpty())
        m_fontwidget->setCodeSelection(ZOVIndexSelection());
}

void OTFFontDisplay::setCodeSelection(const QString &text)
{
    m_fontwidget->setCodeSelection(applyRangeText(m_coderange_combo, text));
}

void OTFFontDisplay::setEmptyVarselSelection(const QString &text)
{
    if (text.isEmpty())
        m_fontwidget->setVarselSelection(ZOVIndexSelection());
}

void OTFFontDisplay::setVarselSelection(const QString &text)
{
    m_fontwidget->setVarselSelection(applyRangeText(m_varselrange_combo, text));
}

void OTFFontDisplay::print()
{
    if (!m_fontwidget->fileNode())
        return;
    // Printing clears bit 0x40000 and sets 0x20000 whatever the grid uses: layout flags 0x40001
    // become 0x20001.
    const unsigned flags = (m_fontwidget->layoutFlags() & ~0x40000u) | 0x20000u;
    printFontSelection(this, m_fontwidget->fileNode(), m_fontwidget->fontIndex(), m_fontwidget->fontEncoding(),
                       m_coderange_combo->currentText(), m_varselrange_combo->currentText(), int(flags),
                       m_fontwidget->columns(), m_fontwidget->zoomIndex());
}

void OTFFontDisplay::updateFontWidgetShowflags()
{
    QZOVCharSettings settings(0);
    settings.setShowFlags(kBaseShowFlags);
    settings.setGuideFlags(0);
    m_mediator.getSettings(settings);
    m_fontwidget->setShowFlags(settings);
}

// Refills the glyph keys after a change at "CHA"; other paths and null are ignored. The current
// text is read before the refill destroys it and is offered as the entry to choose again, with
// index 0 as the fallback.
void OTFFontDisplay::watchAttachment(const char *path)
{
    if (!path || qstrcmp(path, "CHA") != 0)
        return;
    const QString kept = m_code_combo->currentText();
    {
        const QSignalBlocker blocker(m_code_combo);
        fillGlyphKeyComboOf(m_code_combo, *m_fontwidget, kept, 0);
    }
    setFontEncoding(m_code_combo->currentIndex());
}

void OTFFontDisplay::exchangeSettings(bool write)
{
    // Taken before anything is exchanged, so the flags handed on below reflect the boxes as they
    // stand now.
    const unsigned flags = currentShowFlags();
    QZOVSettings::exchange(QStringLiteral("/display/font/zoom"), m_zoom_spinbox, write);
    QZOVSettings::exchange(QStringLiteral("/display/font/split"), m_split_spinbox, write);
    // Only a window has a geometry of its own; the viewer inside a browser
    // window would hand its pane's size to every viewer window after it.
    if (isWindow())
        QZOVSettings::exchangeGeometry(QStringLiteral("/display/font/geometry"), this, write);
    if (exchangeShowFlags(QStringLiteral("/display/font/showflags"), m_mediator, flags, write))
        updateFontWidgetShowflags();
}

void OTFFontDisplay::focusInEvent(QFocusEvent *event)
{
    OTFDisplay::focusInEvent(event);
    update();
    emit focusChanged(true);
}

void OTFFontDisplay::focusOutEvent(QFocusEvent *event)
{
    OTFDisplay::focusOutEvent(event);
    update();
    emit focusChanged(false);
}

// The filter just observes: the event goes on to the base class, and the grid still handles its
// own focus.
bool OTFFontDisplay::eventFilter(QObject *watched, QEvent *event)
{
    // The grid holds the focus while the user works in it; the viewer's
    // editor follows it as it follows the viewer's own.
    if (watched == m_fontwidget && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        emit focusChanged(event->type() == QEvent::FocusIn);
    return OTFDisplay::eventFilter(watched, event);
}
