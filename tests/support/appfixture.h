#pragma once
// Widget tests need an application object and a settings store of their own.
// Other tests of the same executable make and destroy their own applications,
// so neither outlives the test.
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

struct WidgetTest : ::testing::Test {
    int argc = 1;
    char arg0[8] = "pivra";
    char *argv[2] = {arg0, nullptr};
    std::unique_ptr<QApplication> ownApp;
    std::unique_ptr<QTemporaryDir> settingsDir;

    void SetUp() override
    {
        if (!QCoreApplication::instance())
            ownApp = std::make_unique<QApplication>(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("ZOV++"));
        QCoreApplication::setApplicationName(QStringLiteral("KYV"));
        settingsDir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(settingsDir->isValid());
        QZOVSettings::release();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir->path());
    }
    void TearDown() override
    {
        QZOVSettings::release();
        ownApp.reset();
    }
};
