#pragma once
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// Every test gets a store of its own in a temporary folder; the user's
// settings are never opened.
class SettingsStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir->isValid());
        m_organization = QCoreApplication::organizationName();
        m_application = QCoreApplication::applicationName();
        QZOVSettings::release();
        QCoreApplication::setOrganizationName(QStringLiteral("ZOV++"));
        QCoreApplication::setApplicationName(QStringLiteral("KYV"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->path());
    }
    void TearDown() override
    {
        QZOVSettings::release();
        QCoreApplication::setOrganizationName(m_organization);
        QCoreApplication::setApplicationName(m_application);
    }
    // Writes the store out and moves it to a folder of its own: QSettings
    // keeps a parsed file cached by path, and only a fresh path makes the
    // next access read values back in the form the file gives them, as at
    // the next start of the program.
    void reopen()
    {
        QZOVSettings::release();
        auto next = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(next->isValid());
        const QString file = QStringLiteral("ZOV++/KYV.conf");
        if (QFile::exists(m_dir->filePath(file))) {
            ASSERT_TRUE(QDir(next->path()).mkpath(QStringLiteral("ZOV++")));
            ASSERT_TRUE(QFile::copy(m_dir->filePath(file), next->filePath(file)));
        }
        m_dir = std::move(next);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->path());
    }

    std::unique_ptr<QTemporaryDir> m_dir = std::make_unique<QTemporaryDir>();
    QString m_organization, m_application;
};
