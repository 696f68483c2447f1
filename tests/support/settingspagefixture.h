#pragma once
// Preferences pages need an application object and a settings store of
// their own; neither outlives the test, since other tests of the same
// executable make their own applications.
#include "settingsfixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <memory>

class SettingsPage : public SettingsStore
{
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance())
            m_app = std::make_unique<QApplication>(m_argc, m_argv);
        SettingsStore::SetUp();
    }
    void TearDown() override
    {
        SettingsStore::TearDown();
        m_app.reset();
    }
    // A plain file where the organisation's folder belongs: no write of the
    // store can succeed.
    void blockStore()
    {
        QFile blocker(m_dir->filePath(QStringLiteral("ZOV++")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    int m_argc = 1;
    char m_arg0[8] = "kyv";
    char *m_argv[2] = {m_arg0, nullptr};
    std::unique_ptr<QApplication> m_app;
};
