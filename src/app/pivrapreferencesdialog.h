/*
 * Hooks one more page into the base dialog by overriding its steps for creating, filling,
 * resetting and exchanging pages.
 */
#pragma once
// The program's preferences dialog: the base pages and the autohinting page.
#include "qzovpreferencesdialog.h"

class QZOVAutohintingSetup;

class PivraPreferencesDialog : public QZOVPreferencesDialog
{
    Q_OBJECT
public:
    explicit PivraPreferencesDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    QZOVAutohintingSetup *autohintingPage() const { return m_autohintSetup; }

protected:
    void createPages() override;
    void setPageToCurrent(QWidget *page) override;
    void setPageToDefault(QWidget *page) override;
    void exchangeSettings(bool write) override;

private:
    // Null until createPages() has run, so autohintingPage() can return null.
    QZOVAutohintingSetup *m_autohintSetup = nullptr;
};
