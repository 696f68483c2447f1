/*
 * Checks three groups of related header fields against each other: style bits and weight, line
 * metrics, and italic angle with caret slope. In each group the user picks a source, and the check
 * method derives the other values from it and proposes them in the edit fields. The apply method
 * then stores the proposals, and the uncheck method drops them. Values too large or too small for
 * their field are shown but remembered in m_outOfRange, so that applying reports them instead of
 * storing them. Checks start from the values in the font's nodes, not from the text in the fields.
 */
#include "otfcheckerhead.h"

#include "qzovffdisplayhelpers.h"
#include "qzovffmediator.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffotfnodedict.h"
#include "qzovffxlineedit.h"
#include "qzovlayoutdisplayhelpers.h"
#include "qzovmessage.h"
#include "qzovsettings.h"
#include "sfntnum.h"

#include <cmath>
#include <cstdlib>

namespace {

// Pairs an edit field of the form, named by a pointer to member, with its node path below the
// font. bindFields can so bind the fields in a loop.
struct FieldPath {
    QZOVffXLineEdit *Ui::OTFCheckerHead::*field;
    const char *path;
};

// The binding order of the page.
const FieldPath kFirstFields[] = {
    {&Ui::OTFCheckerHead::m_fsSelectionEdit, "OS2/Struct/fsSelection"},
    {&Ui::OTFCheckerHead::m_usWeightClassEdit, "OS2/Struct/usWeightClass"},
    {&Ui::OTFCheckerHead::m_macStyleEdit, "head/Struct/macStyle"},
    {&Ui::OTFCheckerHead::m_ascenderEdit, "hhea/Struct/ascender"},
    {&Ui::OTFCheckerHead::m_descenderEdit, "hhea/Struct/descender"},
    {&Ui::OTFCheckerHead::m_sTypoAscenderEdit, "OS2/Struct/sTypoAscender"},
    {&Ui::OTFCheckerHead::m_sTypoDescenderEdit, "OS2/Struct/sTypoDescender"},
    {&Ui::OTFCheckerHead::m_usWinAscentEdit, "OS2/Struct/usWinAscent"},
    {&Ui::OTFCheckerHead::m_usWinDescentEdit, "OS2/Struct/usWinDescent"},
    {&Ui::OTFCheckerHead::m_lineGapEdit, "hhea/Struct/lineGap"},
    {&Ui::OTFCheckerHead::m_sTypoLineGapEdit, "OS2/Struct/sTypoLineGap"},
    {&Ui::OTFCheckerHead::m_post_italicAngleEdit, "post/Header/italicAngle"},
    {&Ui::OTFCheckerHead::m_cff_ItalicAngleEdit, "CFF /FontInfo/ItalicAngle"},
};

// These are bound after the choice of the angle source is settled. macStyle and fsSelection occur
// a second time here, because the italic group has its own edit fields for them.
const FieldPath kLaterFields[] = {
    {&Ui::OTFCheckerHead::m_hhea_caretSlopeRiseEdit, "hhea/Struct/caretSlopeRise"},
    {&Ui::OTFCheckerHead::m_hhea_caretSlopeRunEdit, "hhea/Struct/caretSlopeRun"},
    {&Ui::OTFCheckerHead::m_vhea_caretSlopeRiseEdit, "vhea/Struct/caretSlopeRise"},
    {&Ui::OTFCheckerHead::m_vhea_caretSlopeRunEdit, "vhea/Struct/caretSlopeRun"},
    {&Ui::OTFCheckerHead::m_macStyleItalicEdit, "head/Struct/macStyle"},
    {&Ui::OTFCheckerHead::m_fsSelectionItalicEdit, "OS2/Struct/fsSelection"},
};

QString fsSelectionDescription(uint32_t value)
{
    QString text;
    QZOVffOTFNodeDict::fsSelectionText(text, value);
    return text;
}

QString macStyleDescription(uint32_t value)
{
    QString text;
    QZOVffOTFNodeDict::macStyleText(text, value);
    return text;
}

QString weightDescription(int value)
{
    QString text;
    QZOVffOTFNodeDict::weightClassText(text, value);
    return text;
}

// Returns the word with one bit set or cleared and the others kept: setBit(4, 0, true) gives 5,
// and setBit(5, 2, false) gives 1.
int setBit(int word, int bit, bool on)
{
    return on ? word | (1 << bit) : word & ~(1 << bit);
}

} // namespace

OTFCheckerHead::OTFCheckerHead(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
    connect(m_fmCheckButton, &QPushButton::clicked, this, &OTFCheckerHead::checkFm);
    connect(m_fmUncheckButton, &QPushButton::clicked, this, &OTFCheckerHead::uncheckFm);
    connect(m_fmApplyButton, &QPushButton::clicked, this, &OTFCheckerHead::applyFm);
    connect(m_itCheckButton, &QPushButton::clicked, this, &OTFCheckerHead::checkIt);
    connect(m_itUncheckButton, &QPushButton::clicked, this, &OTFCheckerHead::uncheckIt);
    connect(m_itApplyButton, &QPushButton::clicked, this, &OTFCheckerHead::applyIt);
    connect(m_wsCheckButton, &QPushButton::clicked, this, &OTFCheckerHead::checkWs);
    connect(m_wsUncheckButton, &QPushButton::clicked, this, &OTFCheckerHead::uncheckWs);
    connect(m_wsApplyButton, &QPushButton::clicked, this, &OTFCheckerHead::applyWs);
    // The description labels show the meaning of a proposed value. When a proposal is dropped,
    // these slots bring back the text for the stored value.
    connect(&m_fsSelectionEdit->mediator(), &QZOVffValueMediator::unchecked, this,
            &OTFCheckerHead::resetFsSelectionDescription);
    connect(&m_macStyleEdit->mediator(), &QZOVffValueMediator::unchecked, this,
            &OTFCheckerHead::resetMacStyleDescription);
    connect(&m_usWeightClassEdit->mediator(), &QZOVffValueMediator::unchecked, this,
            &OTFCheckerHead::resetUsWeightClassDescription);
    connect(&m_fsSelectionItalicEdit->mediator(), &QZOVffValueMediator::unchecked, this,
            &OTFCheckerHead::resetFsSelectionItalicDescription);
    connect(&m_macStyleItalicEdit->mediator(), &QZOVffValueMediator::unchecked, this,
            &OTFCheckerHead::resetMacStyleItalicDescription);
    bindFields();
}

OTFCheckerHead::~OTFCheckerHead() = default;

void OTFCheckerHead::exchangeSettings(bool write)
{
    if (write) {
        QZOVSettings::setValue(QStringLiteral("/display/checker/usefm"), metricsSource());
        QZOVSettings::setValue(QStringLiteral("/display/checker/usews"), styleSource());
        QZOVSettings::setValue(QStringLiteral("/display/checker/useit"), angleSource());
        return;
    }
    // The current choice serves as the default, so a missing setting changes nothing. The setters
    // replace numbers outside their range.
    setMetricsSource(QZOVSettings::intValue(QStringLiteral("/display/checker/usefm"), metricsSource()));
    setStyleSource(QZOVSettings::intValue(QStringLiteral("/display/checker/usews"), styleSource()));
    setAngleSource(QZOVSettings::intValue(QStringLiteral("/display/checker/useit"), angleSource()));
}

// Packs two controls into one number: 0 to 2 for the radio button, plus 3 if the bounding box is
// ticked. The win button with the box ticked gives 5. Without a checked button the result counts
// as hhea.
OTFCheckerHead::MetricsSource OTFCheckerHead::metricsSource() const
{
    int source = 0;
    if (m_typoRadio->isChecked())
        source = 1;
    else if (m_winRadio->isChecked())
        source = 2;
    return m_bboxCheckbox->isChecked() ? source + 3 : source;
}

// Returns -1 if no button is checked. checkWs then copies nothing between the fields and only
// tidies the values.
int OTFCheckerHead::styleSource() const
{
    if (m_macStyleRadio->isChecked())
        return 0;
    if (m_fsSelectionRadio->isChecked())
        return 1;
    if (m_usWeightClassRadio->isChecked())
        return 2;
    return -1;
}

// The CFF button counts only while it is enabled, that is, while the font has a CFF angle.
// Otherwise the result is -1 unless the post button is checked.
int OTFCheckerHead::angleSource() const
{
    if (m_postRadio->isChecked())
        return 0;
    if (m_cffRadio->isEnabled() && m_cffRadio->isChecked())
        return 1;
    return -1;
}

// Reverses metricsSource: 4 ticks the bounding box and selects button 4 - 3 = 1, the typo metrics.
// A number outside 0 to 5 becomes 3, which is hhea with the bounding box.
void OTFCheckerHead::setMetricsSource(MetricsSource source)
{
    if (source < 0 || source > 5)
        source = 3;
    m_bboxCheckbox->setChecked(source > 2);
    const int radio = source > 2 ? source - 3 : source;
    QRadioButton *const radios[] = {m_hheaRadio, m_typoRadio, m_winRadio};
    for (int i = 0; i < 3; ++i)
        radios[i]->setChecked(i == radio);
}

void OTFCheckerHead::setStyleSource(int source)
{
    if (source < 0 || source > 2)
        source = 0;
    QRadioButton *const radios[] = {m_macStyleRadio, m_fsSelectionRadio, m_usWeightClassRadio};
    for (int i = 0; i < 3; ++i)
        radios[i]->setChecked(i == source);
}

// Falls back to 0, the post table, for an unknown number and for a CFF choice while that button is
// disabled. The button's enabled state must therefore be up to date before the call.
void OTFCheckerHead::setAngleSource(int source)
{
    if (source != 0 && source != 1)
        source = 0;
    if (source == 1 && !m_cffRadio->isEnabled())
        source = 0;
    m_postRadio->setChecked(source == 0);
    m_cffRadio->setChecked(source == 1);
}

// Messages refer to proposals for the previous font, so they are cleared together with the
// rebinding.
void OTFCheckerHead::setOTF(QZOVffOTF *file, uint fontIndex)
{
    m_xnode.assignNode(file ? QZOVffOTF::fontNodeOf(file, int(fontIndex)) : nullptr);
    m_fmMessageLabel->clear();
    m_itMessageLabel->clear();
    m_wsMessageLabel->clear();
    bindFields();
}

// Negative indexes, as a combo box reports without a selection, are ignored. The file is taken
// from the owner of the current node.
void OTFCheckerHead::setFontIndex(int index)
{
    if (index >= 0)
        setOTF(QZOVffOTF::fileOf(m_xnode.owner()), uint(index));
}

// Runs in the constructor and for each new font. It first drops the mediators and the out-of-range
// values left from the previous binding, so that no old value is reported against a new font.
void OTFCheckerHead::bindFields()
{
    deleteChildMediators(this);
    m_outOfRange.clear();
    QZOVffNode *font = m_xnode.node();
    // Without a font the fields are left unbound and show nothing.
    const QZOVffXNode none;
    for (const FieldPath &f : kFirstFields)
        (this->*(f.field))->setXNode(font ? m_xnode.childXNode(f.path) : none);
    const bool hasCff = font && m_xnode.childXNode("CFF /FontInfo/ItalicAngle").isValid();
    // The button is enabled or disabled before setAngleSource is called, because that method looks
    // at its state.
    m_cffRadio->setEnabled(hasCff);
    // A 'CFF ' choice without a 'CFF ' angle falls back to 'post'.
    setAngleSource(m_cffRadio->isChecked() ? 1 : 0);
    for (const FieldPath &f : kLaterFields)
        (this->*(f.field))->setXNode(font ? m_xnode.childXNode(f.path) : none);
    // The description labels can only follow nodes that exist, so the method stops here without a
    // font.
    if (!font)
        return;
    watchComment("OS2/Struct/usWeightClass", m_usWeightClassDescriptionLabel);
    watchComment("OS2/Struct/fsSelection", m_fsSelectionDescriptionLabel);
    watchComment("head/Struct/macStyle", m_macStyleDescriptionLabel);
    watchComment("head/Struct/macStyle", m_macStyleItalicDescriptionLabel);
    watchComment("OS2/Struct/fsSelection", m_fsSelectionItalicDescriptionLabel);
}

// Reads from the font's node and not from an edit field, so a proposal shown in a field is not
// taken as input of the next check.
int OTFCheckerHead::storedInt(const char *path) const
{
    return m_xnode.childIntValue(path);
}

// Offers a whole number to a field and returns whether the mediator took it up as a proposal; the
// check methods count these results. The value comes in 64 bits so that it can be compared with
// the field's limits before it is narrowed to int. With limits of -32768 and 32767, a value of
// 40000 is remembered and shown as text.
bool OTFCheckerHead::propose(QZOVffXLineEdit *field, qint64 value)
{
    QZOVffValueMediator &m = field->mediator();
    // An entry from an earlier check must go first, or applying would reject a new value that
    // fits.
    m_outOfRange.remove(field);
    int lowest = 0, highest = 0;
    m.validator().range(lowest, highest);
    if (m.xnode().hasValueNode() && (value < lowest || value > highest)) {
        // Shown as it is, so the user sees why it cannot be stored.
        m_outOfRange.insert(field, value);
        return m.setChecked(QString::number(value));
    }
    return m.setChecked(int(value));
}

// For fields with fractions. No range is tested here, so an old out-of-range entry is only
// removed.
bool OTFCheckerHead::propose(QZOVffXLineEdit *field, double value)
{
    m_outOfRange.remove(field);
    return field->mediator().setChecked(value);
}

// Stores the proposals of one group. A field whose pending value does not fit is reported and set
// back, and the loop goes on with the next one, so one bad value does not hold up the rest.
void OTFCheckerHead::applyFields(const QList<QZOVffXLineEdit *> &fields)
{
    for (QZOVffXLineEdit *field : fields) {
        QZOVffValueMediator &m = field->mediator();
        const auto it = m_outOfRange.constFind(field);
        if (it != m_outOfRange.constEnd()) {
            // The value is copied before the entry is erased, since erasing makes the iterator
            // invalid and the message still needs the number.
            const qint64 value = it.value();
            m_outOfRange.erase(it);
            // If the proposal is no longer pending, the remembered number is out of date and the
            // field is treated like the others.
            if (m.isCheckPending()) {
                postMessage(QStringLiteral("[ERROR] %1: the value %2 is outside the field's range and was not stored.")
                                .arg(QString::fromLatin1(m.xnode().path()))
                                .arg(value));
                m.updateCheck(false);
                continue;
            }
        }
        m.updateCheck(true);
    }
}

// Drops the proposals of one group together with their remembered out-of-range values.
void OTFCheckerHead::uncheckFields(const QList<QZOVffXLineEdit *> &fields)
{
    for (QZOVffXLineEdit *field : fields) {
        m_outOfRange.remove(field);
        field->mediator().updateCheck(false);
    }
}

// The three lists decide which fields an apply or uncheck button acts on. A field that a check
// method proposes has to be in the list of its group, or its proposal could be neither applied nor
// dropped there.
QList<QZOVffXLineEdit *> OTFCheckerHead::wsFields() const
{
    return {m_fsSelectionEdit, m_usWeightClassEdit, m_macStyleEdit};
}

QList<QZOVffXLineEdit *> OTFCheckerHead::fmFields() const
{
    return {m_ascenderEdit,     m_descenderEdit,    m_sTypoAscenderEdit, m_sTypoDescenderEdit,
            m_usWinAscentEdit, m_usWinDescentEdit, m_lineGapEdit,       m_sTypoLineGapEdit};
}

// The last two are the italic group's own fields for macStyle and fsSelection, separate from those
// in wsFields.
QList<QZOVffXLineEdit *> OTFCheckerHead::itFields() const
{
    return {m_post_italicAngleEdit,   m_cff_ItalicAngleEdit,    m_hhea_caretSlopeRiseEdit, m_vhea_caretSlopeRiseEdit,
            m_hhea_caretSlopeRunEdit, m_vhea_caretSlopeRunEdit, m_macStyleItalicEdit,      m_fsSelectionItalicEdit};
}

// Rounds to the nearest hundred, with halves going up, and keeps the result within 100 to 900: 449
// gives 400, 450 gives 500, 20 gives 100 and 950 gives 900.
int OTFCheckerHead::roundedWeight(int weight)
{
    // Summed in 64 bits: a stored weight near the largest int must not overflow.
    const long long rounded = (static_cast<long long>(weight) + 50) / 100 * 100;
    if (rounded <= 0)
        return 100;
    return rounded > 900 ? 900 : int(rounded);
}

// Turns an italic angle in degrees into a whole-number slope, where rise to run is as cosine to
// sine. The sign is turned because a font that leans right has a negative angle. The larger of
// sine and cosine is always the divisor, so the division never comes near zero. The angle must be
// finite, which checkIt tests beforehand.
void OTFCheckerHead::caretSlope(double angle, int ascender, int unitsPerEm, int &rise, int &run)
{
    const double theta = -angle * 3.141592653589793 / 180.0;
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    if (std::fabs(c) > std::fabs(s)) {
        // Below 45 degrees the rise is fixed to the ascender, or 2048 if that is zero, and the run
        // is calculated. An angle of -12 with ascender 1000 gives rise 1000 and run 213, from
        // 212.56 rounded.
        long long r = ascender == 0 ? 2048 : ascender;
        if (c < 0)
            r = -r;
        const long double t = static_cast<long double>(s) / c * r;
        long long n = static_cast<long long>(std::floor(t + 0.5L));
        // A run of zero means an upright caret, for which the rise is shortened to 1 or -1. Angle
        // 0 so gives 1 and 0 for any ascender.
        if (n == 0)
            r = r > 0 ? 1 : -1;
        rise = int(r);
        run = int(n);
    } else {
        // For steeper slants the run is fixed to the units per em and the rise is calculated. An
        // angle of -60 with 1000 units gives rise 577 and run 1000. If the rise rounds to zero,
        // the run is shortened to 1 or -1.
        long long n = unitsPerEm == 0 ? 2048 : unitsPerEm;
        if (s < 0)
            n = -n;
        const long double t = static_cast<long double>(c) / s * n;
        long long r = static_cast<long long>(std::floor(t + 0.5L));
        if (r == 0)
            n = n > 0 ? 1 : -1;
        rise = int(r);
        run = int(n);
    }
}

// Brings fsSelection, usWeightClass and macStyle into line with the chosen source. For example,
// macStyle 3 (bold and italic) as source, with fsSelection 0x40 and weight 400, proposes
// fsSelection 0x21 and weight 700.
void OTFCheckerHead::checkWs()
{
    const int version = storedInt("OS2/Struct/version");
    int fs = storedInt("OS2/Struct/fsSelection");
    int weight = roundedWeight(storedInt("OS2/Struct/usWeightClass"));
    int mac = storedInt("head/Struct/macStyle");
    switch (styleSource()) {
    case 0:
        // The weight is changed only if it contradicts the bold bit. A bold font of weight 600
        // keeps it, and so does a font of weight 500 that is not bold.
        if (mac & 1) {
            fs |= 0x20;
            if (weight <= 400)
                weight = 700;
        } else {
            fs &= ~0x20;
            if (weight >= 700)
                weight = 400;
        }
        // Italic, underline and outline sit at different places in the two words: macStyle bits 1,
        // 2 and 3 belong to fsSelection bits 0, 1 and 3.
        fs = setBit(fs, 0, mac & 2);
        fs = setBit(fs, 1, mac & 4);
        fs = setBit(fs, 3, mac & 8);
        break;
    case 1:
        if (fs & 0x20) {
            mac |= 1;
            if (weight <= 400)
                weight = 700;
        } else {
            mac &= ~1;
            if (weight >= 700)
                weight = 400;
        }
        mac = setBit(mac, 1, fs & 1);
        mac = setBit(mac, 2, fs & 2);
        mac = setBit(mac, 3, fs & 8);
        break;
    case 2:
        // The weight says something about bold only. Weights of 500 and 600 are undecided and
        // leave both bold bits as stored. The rounded weight is compared, so a stored 650 counts
        // as 700 and sets them.
        if (weight >= 700) {
            mac |= 1;
            fs |= 0x20;
        } else if (weight <= 400) {
            mac &= ~1;
            fs &= ~0x20;
        }
        break;
    default:
        break;
    }
    // The regular bit 0x40 excludes bold (0x20) and italic (0x01), so it is cleared if either is
    // set. It is not set when both are missing.
    if (fs & 0x21)
        fs &= ~0x40;
    // Bits 7 to 9 have a meaning only from version 4 of the OS/2 table on, so they are cleared for
    // older ones.
    if (version <= 3)
        fs &= ~0x380;
    mac &= 0x7F;
    fs &= 0x3FF;
    int count = 0;
    // The cast picks the qint64 overload; a plain int would be ambiguous between qint64 and
    // double. The description changes only if the proposal was taken up.
    if (propose(m_fsSelectionEdit, qint64(fs))) {
        ++count;
        m_fsSelectionDescriptionLabel->setText(fsSelectionDescription(uint32_t(fs)));
    }
    if (propose(m_usWeightClassEdit, qint64(weight))) {
        ++count;
        m_usWeightClassDescriptionLabel->setText(weightDescription(weight));
    }
    if (propose(m_macStyleEdit, qint64(mac))) {
        ++count;
        m_macStyleDescriptionLabel->setText(macStyleDescription(uint32_t(mac)));
    }
    m_wsMessageLabel->setText(applyHintText(count > 0));
}

// Makes the line metrics of hhea and OS/2 agree with the chosen source. With source 3, ascender
// 800, descender -200, yMax 950 and yMin -250, the typo values become 800 and -200 and the win
// values 950 and 250.
void OTFCheckerHead::checkFm()
{
    const qint64 yMin = storedInt("head/Struct/yMin");
    const qint64 yMax = storedInt("head/Struct/yMax");
    qint64 asc = storedInt("hhea/Struct/ascender");
    qint64 desc = storedInt("hhea/Struct/descender");
    qint64 gap = storedInt("hhea/Struct/lineGap");
    qint64 tAsc = storedInt("OS2/Struct/sTypoAscender");
    qint64 tDesc = storedInt("OS2/Struct/sTypoDescender");
    qint64 tGap = storedInt("OS2/Struct/sTypoLineGap");
    qint64 winAsc = storedInt("OS2/Struct/usWinAscent");
    qint64 winDesc = storedInt("OS2/Struct/usWinDescent");
    // 64 bits throughout: abs(-32768) and abs of the largest unsigned 16-bit
    // values are exact, and the range check of propose() catches them.
    switch (metricsSource()) {
    // The hhea values are copied to the typo fields. The win fields count the descent as a
    // positive distance, so they get absolute values; for source 3 these are replaced after the
    // switch.
    case 0:
    case 3:
        tAsc = asc;
        tDesc = desc;
        tGap = gap;
        winAsc = std::llabs(asc);
        winDesc = std::llabs(desc);
        break;
    case 1:
    case 4:
        asc = tAsc;
        desc = tDesc;
        gap = tGap;
        winAsc = std::llabs(tAsc);
        winDesc = std::llabs(tDesc);
        break;
    // The win values carry no sign, so the descender takes its sign from yMin: a win descent of
    // 250 becomes -250 if the glyphs reach below the baseline. The line gaps stay as stored.
    case 2:
        asc = std::llabs(winAsc);
        desc = yMin < 0 ? -std::llabs(winDesc) : std::llabs(winDesc);
        tAsc = asc;
        tDesc = desc;
        break;
    // With the win button and the bounding box together, the ascender and descender come from the
    // box itself, and yMin already has its sign.
    case 5:
        asc = std::llabs(yMax);
        desc = yMin;
        tAsc = asc;
        tDesc = desc;
        break;
    default:
        break;
    }
    // For sources 3 to 5 the win values cover the bounding box, whatever the switch put there.
    if (metricsSource() > 2) {
        winAsc = std::llabs(yMax);
        winDesc = std::llabs(yMin);
    }
    int count = 0;
    count += propose(m_ascenderEdit, asc);
    count += propose(m_descenderEdit, desc);
    count += propose(m_sTypoAscenderEdit, tAsc);
    count += propose(m_sTypoDescenderEdit, tDesc);
    count += propose(m_usWinAscentEdit, winAsc);
    count += propose(m_usWinDescentEdit, winDesc);
    count += propose(m_lineGapEdit, gap);
    count += propose(m_sTypoLineGapEdit, tGap);
    m_fmMessageLabel->setText(applyHintText(count > 0));
}

// Derives the italic fields from one angle. It is needed in two forms, as a fixed-point number for
// the post table and the italic bits, and as a double for the CFF field and the slope.
void OTFCheckerHead::checkIt()
{
    int fixed = 0;
    double angle = 0.0;
    const int source = angleSource();
    if (source == 0) {
        fixed = storedInt("post/Header/italicAngle");
        angle = ttFixedToDouble(fixed);
    } else if (source == 1) {
        angle = m_xnode.childFloatValue("CFF /FontInfo/ItalicAngle");
        fixed = ttDoubleToFixed(angle);
    } else {
        // Without a chosen source both stored angles are kept as they are. The italic bits then
        // follow the post angle, and the caret slope follows the CFF angle.
        fixed = storedInt("post/Header/italicAngle");
        angle = m_xnode.childFloatValue("CFF /FontInfo/ItalicAngle");
    }
    if (!std::isfinite(angle)) {
        // A damaged 'CFF ' DICT: no slope can be derived from it.
        postMessage(QStringLiteral("[ERROR] 'CFF ' table: the ItalicAngle is not a finite number; nothing is proposed."));
        m_itMessageLabel->clear();
        return;
    }
    int mac = storedInt("head/Struct/macStyle");
    int fs = storedInt("OS2/Struct/fsSelection");
    // A font counts as italic if its fixed-point angle is not zero, so a CFF angle small enough to
    // round to zero leaves it upright.
    mac = setBit(mac, 1, fixed != 0);
    fs = setBit(fs, 0, fixed != 0);
    int rise = 0, run = 0;
    caretSlope(angle, storedInt("hhea/Struct/ascender"), storedInt("head/Struct/unitsPerEm"), rise, run);
    int count = 0;
    count += propose(m_post_italicAngleEdit, qint64(fixed));
    count += propose(m_cff_ItalicAngleEdit, angle);
    count += propose(m_hhea_caretSlopeRiseEdit, qint64(rise));
    count += propose(m_hhea_caretSlopeRunEdit, qint64(run));
    // In vertical text the caret lies across, so rise and run change places. An upright font gets
    // 1 and 0 in hhea but 0 and 1 in vhea.
    count += propose(m_vhea_caretSlopeRiseEdit, qint64(run));
    count += propose(m_vhea_caretSlopeRunEdit, qint64(rise));
    if (propose(m_macStyleItalicEdit, qint64(mac))) {
        ++count;
        m_macStyleItalicDescriptionLabel->setText(macStyleDescription(uint32_t(mac)));
    }
    if (propose(m_fsSelectionItalicEdit, qint64(fs))) {
        ++count;
        m_fsSelectionItalicDescriptionLabel->setText(fsSelectionDescription(uint32_t(fs)));
    }
    m_itMessageLabel->setText(applyHintText(count > 0));
}

// The label is cleared even if a value was rejected, as applyFields reports that in a message of
// its own.
void OTFCheckerHead::applyWs()
{
    applyFields(wsFields());
    m_wsMessageLabel->clear();
}

void OTFCheckerHead::applyFm()
{
    applyFields(fmFields());
    m_fmMessageLabel->clear();
}

void OTFCheckerHead::applyIt()
{
    applyFields(itFields());
    m_itMessageLabel->clear();
}

// Dropping the proposals of this group leaves those of the other two groups pending.
void OTFCheckerHead::uncheckWs()
{
    uncheckFields(wsFields());
    m_wsMessageLabel->clear();
}

void OTFCheckerHead::uncheckFm()
{
    uncheckFields(fmFields());
    m_fmMessageLabel->clear();
}

void OTFCheckerHead::uncheckIt()
{
    uncheckFields(itFields());
    m_itMessageLabel->clear();
}

// Called when a proposal ends. If it was accepted, the label keeps the text that checkWs set for
// the new value; otherwise it is written again from the stored value.
void OTFCheckerHead::resetFsSelectionDescription(bool accepted)
{
    if (!accepted)
        m_fsSelectionDescriptionLabel->setText(fsSelectionDescription(uint32_t(storedInt("OS2/Struct/fsSelection"))));
}

void OTFCheckerHead::resetMacStyleDescription(bool accepted)
{
    if (!accepted)
        m_macStyleDescriptionLabel->setText(macStyleDescription(uint32_t(storedInt("head/Struct/macStyle"))));
}

// The stored weight is described as it is, while checkWs describes the rounded one. A font with
// weight 450 goes back from the text for 500 to that for 450.
void OTFCheckerHead::resetUsWeightClassDescription(bool accepted)
{
    if (!accepted)
        m_usWeightClassDescriptionLabel->setText(weightDescription(storedInt("OS2/Struct/usWeightClass")));
}

// The italic group has its own label for the same stored field, so dropping a proposal there
// leaves the text in the style group alone.
void OTFCheckerHead::resetFsSelectionItalicDescription(bool accepted)
{
    if (!accepted)
        m_fsSelectionItalicDescriptionLabel->setText(
            fsSelectionDescription(uint32_t(storedInt("OS2/Struct/fsSelection"))));
}

// Works like the slot before it, for the macStyle text that checkIt sets.
void OTFCheckerHead::resetMacStyleItalicDescription(bool accepted)
{
    if (!accepted)
        m_macStyleItalicDescriptionLabel->setText(macStyleDescription(uint32_t(storedInt("head/Struct/macStyle"))));
}
