/*
 * Takes a glyph parameter through the stroke item to the fields of the panel. writeForm keeps the
 * parameter, guards its font, sets the validator's mode, loads the strokes and only then fills the
 * element fields, because these read the item's current stroke. Stepping through elements changes
 * just the item and these fields, while stepping to a neighbouring glyph runs writeForm again and
 * executes the parameter. Strokes, glyph lists and Unihan entries come from one registered
 * service, which may be null.
 */
#include "qzovsmfparamwidget.h"

#include "qzovfffont.h"
#include "qzovgraphicseditorscene.h"
#include "qzovgraphicseditorview.h"
#include "qzovvalidator.h"

#include <QPainter>

#include <algorithm>

namespace {

// Not owned: nothing here deletes the registered object, so it must outlive its use or be replaced
// by null, which the callers here check for.
QZOVSmfServices *s_smfServices = nullptr;

} // namespace

QZOVSmfServices *QZOVSmfServices::instance()
{
    return s_smfServices;
}

void QZOVSmfServices::setInstance(QZOVSmfServices *services)
{
    s_smfServices = services;
}

QZOVSmfUnihanTexts smfUnihanTexts(const QList<QPair<QString, QString>> &entries)
{
    static const char *const frequencies[] = {"1 of 5 (very common)", "2 of 5 (common)", "3 of 5 (average)",
                                              "4 of 5 (seldom)", "5 of 5 (very seldom)"};
    static const struct {
        const char *tag;
        const char *region;
    } sources[] = {{"kIRG_GSource", "PRC"}, {"kIRG_HSource", "HK"},  {"kIRG_JSource", "JP"},
                   {"kIRG_KPSource", "NKo"}, {"kIRG_KSource", "SKo"}, {"kIRG_TSource", "TW"},
                   {"kIRG_USource", "Uco"},  {"kIRG_VSource", "VI"}};
    QZOVSmfUnihanTexts texts;
    QStringList regions;
    for (const auto &[tag, value] : entries) {
        if (tag == QLatin1String("kDefinition")) {
            texts.meaning = value;
        } else if (tag == QLatin1String("kRSUnicode")) {
            texts.radicalStrokes = value;
        } else if (tag == QLatin1String("kFrequency")) {
            // Only the exact texts 1 to 5 become a phrase: 3 picks index 2, average. toInt also
            // accepts forms such as 03, so the comparison with the number's own spelling leaves
            // those as they came.
            bool ok = false;
            const int n = value.toInt(&ok);
            texts.frequency = ok && n >= 1 && n <= 5 && value == QString::number(n)
                                  ? QCoreApplication::translate("QZOVSmfParameterSetup", frequencies[n - 1])
                                  : value;
        } else if (tag == QLatin1String("kTotalStrokes")) {
            texts.totalStrokes = value;
        } else if (tag == QLatin1String("kZVariant")) {
            texts.zVariant = value;
        } else {
            // For these tags the value is ignored. Regions follow the order of the entries, not of
            // this table; a repeated tag repeats its region, and an unlisted tag adds nothing.
            for (const auto &source : sources) {
                if (tag == QLatin1String(source.tag))
                    regions << QString::fromLatin1(source.region);
            }
        }
    }
    texts.usedIn = regions.join(QStringLiteral(", "));
    return texts;
}

QZOVSmfItem::QZOVSmfItem()
{
    // Glyph units have y up; the scene has y down.
    m_mapping.setUnitScale(1, -1);
}

void QZOVSmfItem::loadStrokes(QZOVffFont *font, int fontIndex, int glyph)
{
    QZOVSmfServices *services = QZOVSmfServices::instance();
    setStrokes(services && font && glyph >= 0 ? services->strokes(font, fontIndex, glyph) : QList<QZOVSmfStroke>());
}

void QZOVSmfItem::setStrokes(const QList<QZOVSmfStroke> &strokes)
{
    beginUpdate();
    m_strokes = strokes;
    // The first stroke with the number wins: in elements 3, 7, 7 a search for 7 gives index 1,
    // even if the last stroke was current before.
    auto indexOf = [&](int number) {
        for (int n = 0; number >= 0 && n < count(); ++n)
            if (m_strokes.at(n).element == number)
                return n;
        return -1;
    };
    m_current = indexOf(m_currentNumber);
    // Asking clears the remembered element, so it is asked for only when the old element is gone
    // and there are strokes to apply it to. If it is not found either, -1 is raised to 0.
    if (m_current < 0 && !m_strokes.isEmpty()) {
        QZOVSmfServices *services = QZOVSmfServices::instance();
        m_current = std::max(0, indexOf(services ? services->takeRememberedElement() : -1));
    }
    // Emptying the item also forgets the element number, so the next load cannot return to it.
    m_currentNumber = m_current >= 0 ? m_strokes.at(m_current).element : -1;
    finishUpdate();
}

bool QZOVSmfItem::stepElement(int direction, bool apply)
{
    const bool back = direction == 1;
    auto possible = [&] { return m_current >= 0 && (back ? m_current > 0 : m_current + 1 < count()); };
    if (!apply || !possible())
        return possible();
    beginUpdate();
    m_current += back ? -1 : 1;
    m_currentNumber = m_strokes.at(m_current).element;
    finishUpdate();
    return true;
}

bool QZOVSmfItem::currentElement(int *number, QString *name, bool *canBack, bool *canForward) const
{
    const bool valid = m_current >= 0 && m_current < count();
    if (number)
        *number = valid ? m_strokes.at(m_current).element : -1;
    if (name)
        *name = valid ? m_strokes.at(m_current).name : QString();
    if (canBack)
        *canBack = valid && m_current > 0;
    if (canForward)
        *canForward = valid && m_current + 1 < count();
    return valid;
}

QRectF QZOVSmfItem::bounds() const
{
    // By corners: united() would drop the empty box of a straight stroke.
    bool any = false;
    double left = 0, right = 0, bottom = 0, top = 0;
    auto add = [&](const QRectF &r) {
        const QRectF n = r.normalized();
        left = any ? std::min(left, n.left()) : n.left();
        right = any ? std::max(right, n.right()) : n.right();
        // Qt's top is the smaller y, which is the lower edge in glyph units: a box from y 0 to 700
        // gives bottom 0 and top 700.
        bottom = any ? std::min(bottom, n.top()) : n.top();
        top = any ? std::max(top, n.bottom()) : n.bottom();
        any = true;
    };
    for (const QZOVSmfStroke &stroke : m_strokes) {
        if (!stroke.box.isNull())
            add(stroke.box);
        if (!stroke.path.isEmpty())
            add(stroke.path.boundingRect());
    }
    return any ? QRectF(QPointF(left, bottom), QPointF(right, top)) : QRectF();
}

QRectF QZOVSmfItem::boundingRect() const
{
    const QRectF box = bounds();
    if (box.width() <= 0 || box.height() <= 0)
        return QRectF();
    const QRectF mapped(m_mapping.toDevice(box.topLeft()), m_mapping.toDevice(box.bottomRight()));
    // The negative y scale swaps the corners, so the mapped rectangle has a negative height until
    // it is normalized.
    return mapped.normalized().adjusted(-1, -1, 1, 1);
}

void QZOVSmfItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    QTransform toItem;
    toItem.scale(m_mapping.unitScaleX(), m_mapping.unitScaleY());
    for (int n = 0; n < count(); ++n) {
        QPen pen(n == m_current ? QColor(200, 30, 30) : QColor(60, 60, 60));
        pen.setCosmetic(true);
        pen.setWidth(n == m_current ? 3 : 1);
        painter->setPen(pen);
        painter->drawPath(toItem.map(m_strokes.at(n).path));
    }
}

QZOVSmfParamWidget::QZOVSmfParamWidget(QWidget *parent, Qt::WindowFlags flags) : QZOVParameterWidget(parent, flags)
{
    // Created without a parent, so the destructor has to delete it. The scene is a child of the
    // widget and owns the item, so neither needs a delete.
    m_validator = new QZOVValidator(nullptr, QZOVValidator::VT_TEXT, QZOVValidator::MODE_DEC);
    m_validator->setType(QZOVValidator::VT_LONG);
    m_scene = new QZOVGraphicsEditorScene(this);
    m_item = new QZOVSmfItem;
    m_scene->addItem(m_item);
    m_ui.m_smf_view->setScene(m_scene);
    m_ui.m_smf_view->installEventFilter(this);
    connect(m_ui.m_next_button, &QPushButton::clicked, this, &QZOVSmfParamWidget::nextElement);
    connect(m_ui.m_previous_button, &QPushButton::clicked, this, &QZOVSmfParamWidget::previousElement);
    connect(m_ui.m_smf_checkbox, &QCheckBox::clicked, this, &QZOVSmfParamWidget::activateSmf);
    connect(m_ui.m_nextchar_button, &QPushButton::clicked, this, &QZOVSmfParamWidget::nextGlyph);
    connect(m_ui.m_prevchar_button, &QPushButton::clicked, this, &QZOVSmfParamWidget::nextGlyph);
}

QZOVSmfParamWidget::~QZOVSmfParamWidget()
{
    delete m_validator;
}

QZOVffFont *QZOVSmfParamWidget::font() const
{
    // The guard turns null when the font object is destroyed, while the kept pointer would still
    // hold the old address. Take the font from here, not from m_kept.
    return m_kept.font && m_fontGuard ? m_kept.font : nullptr;
}

void QZOVSmfParamWidget::readForm(QZOVffFuncSmfParameter &p)
{
    p = m_kept;
    p.font = font();
}

void QZOVSmfParamWidget::writeForm(const QZOVffFuncSmfParameter &p)
{
    m_kept = p;
    // A font without a QObject side leaves the guard null, and font() then returns null. Both
    // members must be set before the calls below, which go through font().
    m_fontGuard = dynamic_cast<QObject *>(p.font);
    updateGidValidator();
    // With the box unchecked the item is left alone: activateSmf emptied it on unchecking, and
    // updateElementInfo shows blank fields.
    if (m_ui.m_smf_checkbox->isChecked())
        loadStrokes(p.glyph);
    updateElementInfo();
    QZOVSmfServices *services = QZOVSmfServices::instance();
    const QZOVSmfUnihanTexts texts =
        // A font whose file closed names no glyph any more.
        smfUnihanTexts(services && p.glyph >= 0 && (!p.font || font()) ? services->unihan(font(), p.fontIndex, p.glyph)
                                                : QList<QPair<QString, QString>>());
    m_ui.m_meaning_edit->setText(texts.meaning);
    m_ui.m_is_used_in_edit->setText(texts.usedIn);
    m_ui.m_radikal_strokes_edit->setText(texts.radicalStrokes);
    m_ui.m_kFrequency_edit->setText(texts.frequency);
    m_ui.m_kTotalStrokes_edit->setText(texts.totalStrokes);
    m_ui.m_kZVariant_edit->setText(texts.zVariant);
    // A long definition shows from its start.
    for (QLineEdit *edit : {m_ui.m_meaning_edit, m_ui.m_is_used_in_edit, m_ui.m_radikal_strokes_edit,
                            m_ui.m_kFrequency_edit, m_ui.m_kTotalStrokes_edit, m_ui.m_kZVariant_edit})
        edit->setCursorPosition(0);
}

void QZOVSmfParamWidget::loadStrokes(int glyph)
{
    m_item->loadStrokes(font(), m_kept.fontIndex, glyph);
    fitStrokes();
}

void QZOVSmfParamWidget::fitStrokes()
{
    if (m_item->count() == 0)
        return;
    // The editor scene keeps the rectangle it was first given: the view
    // could not centre strokes outside it.
    m_scene->setSceneRect(m_item->sceneBoundingRect());
    m_ui.m_smf_view->fitInView(m_item, Qt::KeepAspectRatio);
}

bool QZOVSmfParamWidget::eventFilter(QObject *watched, QEvent *event)
{
    // fitInView works from the view's size at the moment of the call, so the fit is repeated on
    // each resize and show. The event still goes on to the base class.
    if (watched == m_ui.m_smf_view && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fitStrokes();
    return QZOVParameterWidget::eventFilter(watched, event);
}

void QZOVSmfParamWidget::updateElementInfo()
{
    int element = -1;
    int previous = -1;
    int next = -1;
    QString name;
    bool back = false;
    bool forward = false;
    QZOVffFont *f = font();
    QZOVSmfServices *services = QZOVSmfServices::instance();
    if (m_ui.m_smf_checkbox->isChecked() && f && m_kept.glyph >= 0) {
        m_item->currentElement(&element, &name, &back, &forward);
        // Without a current element the list is every glyph of the stroke
        // data; either way only a glyph in the list has neighbours.
        const QList<int> glyphs = services ? services->glyphsOf(f, m_kept.fontIndex, element) : QList<int>();
        // The search relies on the sorted list. With glyphs 12, 40 and 57, glyph 40 gets previous
        // 12 and next 57; glyph 41 lands on 57, which differs, so both stay -1.
        const auto at = std::lower_bound(glyphs.begin(), glyphs.end(), m_kept.glyph);
        if (at != glyphs.end() && *at == m_kept.glyph) {
            if (at != glyphs.begin())
                previous = *(at - 1);
            if (at + 1 != glyphs.end())
                next = *(at + 1);
        }
    }
    m_ui.m_number_edit->setText(element >= 0 ? QString::number(element) : QString());
    m_ui.m_name_edit->setText(name);
    m_ui.m_previous_button->setEnabled(back);
    m_ui.m_next_button->setEnabled(forward);
    // Written in the validator's mode, because nextGlyph reads the number back from this text with
    // the same validator.
    m_ui.m_prevchar_edit->setText(previous >= 0 ? m_validator->intToText(previous) : QString());
    m_ui.m_nextchar_edit->setText(next >= 0 ? m_validator->intToText(next) : QString());
    m_ui.m_prevchar_button->setEnabled(previous >= 0);
    m_ui.m_nextchar_button->setEnabled(next >= 0);
}

void QZOVSmfParamWidget::nextElement()
{
    if (m_item->stepElement(0, false))
        m_item->stepElement(0, true);
    updateElementInfo();
}

void QZOVSmfParamWidget::previousElement()
{
    if (m_item->stepElement(1, false))
        m_item->stepElement(1, true);
    updateElementInfo();
}

void QZOVSmfParamWidget::activateSmf(bool on)
{
    // Glyph -1 empties the item. The strokes have to change first, since updateElementInfo reads
    // the current element from the item.
    loadStrokes(on ? m_kept.glyph : -1);
    updateElementInfo();
}

void QZOVSmfParamWidget::nextGlyph()
{
    QLineEdit *edit = nullptr;
    // Both glyph buttons are connected to this slot and are told apart by sender(), so a call with
    // another sender does nothing.
    if (sender() == m_ui.m_nextchar_button)
        edit = m_ui.m_nextchar_edit;
    else if (sender() == m_ui.m_prevchar_button)
        edit = m_ui.m_prevchar_edit;
    if (!edit)
        return;
    bool ok = false;
    const int glyph = m_validator->textToInt(edit->text(), &ok);
    if (!ok || glyph < 0)
        return;
    // Starting from the kept parameter changes the glyph alone. writeForm comes before the
    // execution because it makes the new glyph the one readForm hands out.
    QZOVffFuncSmfParameter p;
    readForm(p);
    p.glyph = glyph;
    writeForm(p);
    executeParameter();
}

void QZOVSmfParamWidget::updateGidValidator()
{
    QZOVffFont *f = font();
    m_validator->setMode(f ? f->codeDisplayMode(m_kept.fontIndex) : QZOVValidator::MODE_DEC);
}
