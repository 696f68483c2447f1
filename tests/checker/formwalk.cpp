/*
 * Checks a built Qt form against a table of rows. Row by row, walkForm looks an object up by name
 * among those that belong to the form itself, then compares its class, parent, place in the
 * layout, size policy and text. formOf decides which form an object belongs to, so equal names
 * inside an embedded display do not clash. Where a row leaves the policy open, defaultPolicy
 * supplies the expected one from a fresh widget of the same kind. Mismatches become gtest failures
 * in the calling test.
 */
#include "formwalk.h"

#include "qzovffdisplay.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QScrollBar>
#include <QSpinBox>
#include <QTreeView>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <functional>
#include <map>
#include <memory>

namespace {

// The size policy a widget of the class has before any form touches it.
QSizePolicy defaultPolicy(const QString &className, QWidget *widget)
{
    // A line's shape gives it a size policy of its own.
    if (auto *frame = qobject_cast<QFrame *>(widget); frame && className == QLatin1String("QFrame")) {
        // The class name test above matters because labels and item views are QFrame subclasses
        // too, and they have policies of their own.
        QFrame plain;
        plain.setFrameShape(frame->frameShape());
        return plain.sizePolicy();
    }
    // A scroll bar's orientation gives it its own size policy too.
    if (auto *bar = qobject_cast<QScrollBar *>(widget))
        return QScrollBar(bar->orientation()).sizePolicy();
    // Built once, on the first call that gets this far. The entries are factories, so no widget
    // exists until its class is asked for.
    static const std::map<QString, std::function<QWidget *()>> makers = {
        {QStringLiteral("QLabel"), [] { return new QLabel; }},
        {QStringLiteral("QLineEdit"), [] { return new QLineEdit; }},
        {QStringLiteral("QZOVffXLineEdit"), [] { return new QLineEdit; }},
        {QStringLiteral("QPushButton"), [] { return new QPushButton; }},
        {QStringLiteral("QRadioButton"), [] { return new QRadioButton; }},
        {QStringLiteral("QCheckBox"), [] { return new QCheckBox; }},
        {QStringLiteral("QFrame"), [] { return new QFrame; }},
        {QStringLiteral("QGroupBox"), [] { return new QGroupBox; }},
        {QStringLiteral("QComboBox"), [] { return new QComboBox; }},
        {QStringLiteral("QTableView"), [] { return new QTableView; }},
        {QStringLiteral("QTreeView"), [] { return new QTreeView; }},
        {QStringLiteral("QSpinBox"), [] { return new QSpinBox; }},
        {QStringLiteral("QDialogButtonBox"), [] { return new QDialogButtonBox; }},
        {QStringLiteral("QWidget"), [] { return new QWidget; }},
    };
    const auto it = makers.find(className);
    // A class without an entry is expected to have a plain QWidget's policy. Add an entry for a
    // class whose constructor sets another one.
    if (it == makers.end())
        return QWidget().sizePolicy();
    std::unique_ptr<QWidget> w(it->second());
    return w->sizePolicy();
}

// The specific classes come first, since each of them is also a QWidget and would otherwise be
// looked up as a tab page.
QString textOf(QObject *object)
{
    if (auto *box = qobject_cast<QGroupBox *>(object))
        return box->title();
    if (auto *label = qobject_cast<QLabel *>(object))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        return button->text();
    // A page's direct parent is a stack inside the tab widget, so the search climbs on until a tab
    // widget knows this widget as a page.
    if (auto *widget = qobject_cast<QWidget *>(object)) {
        // A tab page: the text of its tab.
        for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(p))
                if (tabs->indexOf(widget) >= 0)
                    return tabs->tabText(tabs->indexOf(widget));
    }
    return QString();
}

// The form an object belongs to: the nearest display above it. The pages
// inside the checker window have forms of their own, with the same names.
// A form that is no display (a dialog's) holds all that is under its window.
QObject *formOf(QObject *object)
{
    // Stays null for an object without a parent, which then belongs to no form.
    QObject *top = nullptr;
    for (QObject *p = object->parent(); p; p = p->parent()) {
        if (qobject_cast<QZOVffDisplay *>(p))
            return p;
        top = p;
        if (auto *w = qobject_cast<QWidget *>(p); w && w->isWindow())
            break;
    }
    return top;
}

template <class T> QList<T *> ownChildren(QWidget *form, const QString &name)
{
    // findChildren searches the whole subtree, embedded displays included, so the hits are
    // narrowed to those whose nearest form is this one.
    QList<T *> own;
    for (T *child : form->findChildren<T *>(name))
        if (formOf(child) == form)
            own << child;
    return own;
}

} // namespace

void walkForm(QWidget *form, const std::vector<FormRow> &rows)
{
    for (const FormRow &r : rows) {
        SCOPED_TRACE(r.name);
        const QString name = QString::fromLatin1(r.name);
        const QList<QObject *> found = ownChildren<QObject>(form, name);
        // Zero means the object is missing, two or more that its name is ambiguous. A failed
        // ASSERT returns from walkForm, so the rows after it are not checked.
        ASSERT_EQ(found.size(), 1);
        QObject *object = found.first();
        EXPECT_STREQ(object->metaObject()->className(), r.className);
        auto *widget = qobject_cast<QWidget *>(object);
        if (r.parent) {
            ASSERT_NE(widget, nullptr);
            ASSERT_NE(widget->parentWidget(), nullptr);
            EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(r.parent));
        }
        if (r.layout) {
            const QList<QLayout *> layouts = ownChildren<QLayout>(form, QString::fromLatin1(r.layout));
            ASSERT_EQ(layouts.size(), 1) << r.layout;
            QLayout *layout = layouts.first();
            // Stays -1 when no item of the layout holds the object, which the assertion after the
            // loop reports.
            int at = -1;
            for (int i = 0; i < layout->count(); ++i) {
                QLayoutItem *item = layout->itemAt(i);
                // An item holds either a widget or a nested layout; the second test finds rows
                // that name a layout.
                if ((widget && item->widget() == widget) || item->layout() == object)
                    at = i;
            }
            ASSERT_GE(at, 0) << "not in " << r.layout;
            if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
                int row, column, rowSpan, columnSpan;
                // The index only says where the item is in the layout's list; the cell and spans
                // have to be asked for.
                grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
                EXPECT_EQ(row, r.row);
                EXPECT_EQ(column, r.column);
                EXPECT_EQ(rowSpan, r.rowSpan);
                EXPECT_EQ(columnSpan, r.columnSpan);
            } else if (r.row >= 0) {
                // In a box layout the index is the place, with spacers counted. A row of -1 checks
                // only that the layout holds the object.
                EXPECT_EQ(at, r.row);
            }
        }
        if (widget && r.parent) {
            const QSizePolicy expected = defaultPolicy(QString::fromLatin1(r.className), widget);
            const QSizePolicy got = widget->sizePolicy();
            // kDefaultPolicy is -1, which no QSizePolicy::Policy value equals, so it cannot be
            // mistaken for a real policy.
            EXPECT_EQ(int(got.horizontalPolicy()),
                      r.horizontal == kDefaultPolicy ? int(expected.horizontalPolicy()) : r.horizontal);
            EXPECT_EQ(int(got.verticalPolicy()),
                      r.vertical == kDefaultPolicy ? int(expected.verticalPolicy()) : r.vertical);
            EXPECT_EQ(got.horizontalStretch(), r.horizontalStretch);
            EXPECT_EQ(got.verticalStretch(), r.verticalStretch);
        }
        // A null text skips the check, while an empty one demands that textOf gives an empty
        // string.
        if (r.text)
            EXPECT_EQ(textOf(object), QString::fromUtf8(r.text));
    }
}
