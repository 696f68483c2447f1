#pragma once
// Shows one node of an open file as text: the XML dump of its subtree or its
// text listing, in a log view with find and save. It follows the node: it
// closes when the node's file goes away and refreshes the XML dump when the
// file reports a change at, above or below the node.
#include "qzovdisplay.h"
#include "qzovffdumperform.h"
#include "qzovffxnode.h"

#include <QString>

class QZOVffNode;

class QZOVffDumper : public QZOVDisplay, public Ui::QZOVffDumper
{
    Q_OBJECT
public:
    explicit QZOVffDumper(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void exchangeSettings(bool write) override;

    const QZOVffXNode &xnode() const { return m_xnode; }

    // The text listing of a node, written through a file that only this call
    // can know: a fresh private folder below the platform's temporary folder,
    // holding a file created exclusively. Both are gone when this returns.
    static QString textListing(QZOVffNode *node);

signals:
    void focusChanged(bool in);

public slots:
    void setNode(QZOVffNode *node);
    void updateContents(bool xml);
    void watchFormat(const char *path);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QZOVffXNode m_xnode;
};
