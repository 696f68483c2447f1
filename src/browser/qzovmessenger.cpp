/*
 * Wraps a log view in a window: the slots pass text straight to the view, which holds it, and the
 * constructor hands the view the buttons and fields that control it.
 */
#include "qzovmessenger.h"

#include "qzovapplication.h"
#include "qzovlogview.h"
#include "qzovsettings.h"

#include <QCoreApplication>
#include <QMetaObject>

QZOVMessenger::QZOVMessenger(QWidget *parent, Qt::WindowFlags flags)
    : QZOVDisplay(parent, flags)
{
    // Creates the child widgets, so it has to run before m_logview or a button is touched.
    setupUi(this);
    setWindowTitle(QCoreApplication::applicationName() + QStringLiteral(" - ") + tr("Messages"));
    readSettings();
    m_logview->setButtons(m_button_clear, m_button_save, m_button_find, m_edit_find,
                          m_label_status, tr("Save Log Messages"));
    m_button_help->hide();
}

void QZOVMessenger::exchangeSettings(bool write)
{
    // No nested displays here, so the base is not asked.
    QZOVSettings::exchangeGeometry(QStringLiteral("/display/messenger"), this, write);
}

void QZOVMessenger::clear()
{
    m_logview->clearText();
}

void QZOVMessenger::addLine(const QString &text)
{
    m_logview->addLine(text);
}

void QZOVMessenger::addString(const QString &text)
{
    m_logview->addString(text);
}

QString QZOVMessenger::text() const
{
    return m_logview->text();
}

void QZOVMessenger::helpMessenger()
{
    // The slot is looked up by name at run time; under another application class the cast gives
    // null and the call does nothing.
    if (auto *app = qobject_cast<QZOVApplication *>(QCoreApplication::instance()))
        QMetaObject::invokeMethod(app, "helpIdentifierPage", Q_ARG(QString, QStringLiteral("kyvmessenger")));
}
