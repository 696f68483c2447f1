/*
 * Fills a log view with a dump of one node. setNode(), the checkbox and watchFormat() all end in
 * updateContents(), which has the XML written into a string or gets the listing from textListing()
 * by way of a temporary file. The node is held through m_xnode, whose signals bring format changes
 * and close the window when the owner is dropped.
 */
#include "qzovffdumper.h"

#include "nodepath.h"
#include "qzovffdisplayhelpers.h"
#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovsettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextStream>


QZOVffDumper::QZOVffDumper(QWidget *parent, Qt::WindowFlags flags)
    : QZOVDisplay(parent, flags)
{
    setupUi(this);
    // Settings are read before the checkbox is connected, so restoring its state does not start
    // updateContents().
    exchangeSettings(false);
    m_logview->setButtons(nullptr, m_button_save, m_button_find, m_edit_find, m_label_status,
                          tr("Dump File Format Node"));
    connect(m_xml_checkbox, &QCheckBox::toggled, this, &QZOVffDumper::updateContents);
    connect(&m_xnode, qOverload<const char *>(&QZOVffXNode::formatChanged), this, &QZOVffDumper::watchFormat);
    connect(&m_xnode, &QZOVffXNode::droppedOwner, this, &QWidget::close);
}

// Both directions share one list of keys: false reads the settings into the widgets, true stores
// them.
void QZOVffDumper::exchangeSettings(bool write)
{
    QZOVSettings::exchange(QStringLiteral("/display/textdumper/xml"), m_xml_checkbox, write);
    QZOVSettings::exchangeGeometry(QStringLiteral("/display/textdumper/geometry"), this, write);
}

void QZOVffDumper::setNode(QZOVffNode *node)
{
    m_xnode = node;
    setWindowTitle(displayWindowTitle(m_xnode));
    followFilePath(this, node, [this] { setWindowTitle(displayWindowTitle(m_xnode)); });
    updateContents(m_xml_checkbox->isChecked());
}

QString QZOVffDumper::textListing(QZOVffNode *node)
{
    if (!node)
        return QString();
    // The folder is private to this user and made under an unpredictable
    // name, so nobody can plant or read the listing between write and read.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/pivraXXXXXX"));
    if (!folder.isValid())
        return QString();
    QString fileName;
    {
        // The block ends to close the file before dumpText() is given its name. Auto-remove is
        // off, since the file would otherwise vanish with this object.
        QTemporaryFile file(folder.path() + QStringLiteral("/pivraXXXXXX"));
        file.setAutoRemove(false);
        if (!file.open())
            return QString();
        fileName = file.fileName();
    }
    node->dumpText(fileName);
    QString text;
    QFile listing(fileName);
    if (listing.open(QIODevice::ReadOnly)) {
        QTextStream in(&listing);
        text = in.readAll();
        listing.close();
    }
    QFile::remove(fileName);
    return text;
}

void QZOVffDumper::updateContents(bool xml)
{
    QZOVWaitCursor wait;
    QZOVffNode *node = m_xnode.node();
    if (!node)
        return;
    QString text;
    if (xml) {
        QTextStream out(&text, QIODevice::ReadWrite);
        node->dumpXml(out, -1);
        out.flush();
    } else {
        if (QZOVffList *list = qobject_cast<QZOVffList *>(node))
            list->unselectItem();
        text = textListing(node);
    }
    m_logview->setText(text);
}

// Both orders are tested, because a change above the node can alter its dump as much as one below.
// For a node at "/a/b", changes at "/a" and "/a/b/c" refresh it, one at "/a/c" does not.
void QZOVffDumper::watchFormat(const char *path)
{
    if (!path || !m_xml_checkbox->isChecked() || m_xnode.isNull())
        return;
    const char *own = m_xnode.path();
    if (nodePathIsAtOrBelow(own, path) || nodePathIsAtOrBelow(path, own))
        updateContents(true);
}

void QZOVffDumper::focusInEvent(QFocusEvent *event)
{
    QZOVDisplay::focusInEvent(event);
    update();
    emit focusChanged(true);
}

void QZOVffDumper::focusOutEvent(QFocusEvent *event)
{
    QZOVDisplay::focusOutEvent(event);
    update();
    emit focusChanged(false);
}
