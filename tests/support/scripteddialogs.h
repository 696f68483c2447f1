/*
 * For each test the fixture points the settings at a temporary folder, creates the application,
 * and gives it ScriptedDialogs and a text edit for its log. A test sets the answers through
 * dialogs, makes the application ask, then looks at the recorded calls and at takeMessages.
 * Setting up and tearing down follow a strict order, because settings, application and widget
 * depend on one another.
 */
#pragma once
// The program's application with file dialogs that a test answers, and its
// messages in a text edit the test reads back.
#include "pivraapplication.h"
#include "pivrafiledialogs.h"
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextEdit>
#include <cstdio>
#include <memory>
#include <string>

// Answers every dialog with what the test put in and records how it was asked.
class ScriptedDialogs : public PivraFileDialogs
{
public:
    // preselected is the filter as the caller passed it in, before pickFilter replaces it. options
    // stays empty for the two open-file dialogs, which are not given any.
    struct Call {
        QString caption, directory, filter, preselected;
        QFileDialog::Options options = {};
    };
    // Answers stay until the test changes them. One left empty is what Qt's own dialogs return
    // when the user cancels.
    QStringList openNames;
    QString openName, saveName, directoryName;
    // The filter the user picks; empty keeps the preselected one.
    QString pickFilter;
    QList<Call> calls;

    QStringList getOpenFileNames(QWidget *, const QString &caption, const QString &directory,
                                 const QString &filter, QString *selected) override
    {
        answer(caption, directory, filter, selected);
        return openNames;
    }
    QString getOpenFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter,
                            QString *selected) override
    {
        answer(caption, directory, filter, selected);
        return openName;
    }
    QString getSaveFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter,
                            QString *selected, QFileDialog::Options options) override
    {
        answer(caption, directory, filter, selected);
        // answer has just appended this call, so last() is the right entry only after it.
        calls.last().options = options;
        return saveName;
    }
    QString getExistingDirectory(QWidget *, const QString &caption, const QString &directory,
                                 QFileDialog::Options options) override
    {
        answer(caption, directory, QString(), nullptr);
        calls.last().options = options;
        return directoryName;
    }

private:
    void answer(const QString &caption, const QString &directory, const QString &filter, QString *selected)
    {
        // Recorded before the overwrite below: with "A" preselected and "B" in pickFilter, the
        // call keeps "A" and the caller gets "B". selected may be null.
        calls.append({caption, directory, filter, selected ? *selected : QString()});
        if (selected && !pickFilter.isEmpty())
            *selected = pickFilter;
    }
};

struct PivraAppTest : ::testing::Test {
    // Qt's application object refers to argc and argv for as long as it lives, so they are members
    // declared ahead of app.
    int argc = 1;
    char arg0[8] = "pivra";
    char *argv[2] = {arg0, nullptr};
    QTemporaryDir config;
    std::unique_ptr<PivraApplication> app;
    std::unique_ptr<QTextEdit> log;
    // Owned through the pointer moved into setFileDialogs; not to be used once app is reset.
    ScriptedDialogs *dialogs = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        // Released first because QSettings::setPath does not affect QSettings objects that already
        // exist.
        QZOVSettings::release();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        app = std::make_unique<PivraApplication>(argc, argv);
        app->removeLogStream(stdout);
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        app->setFileDialogs(std::move(scripted));
        // A widget can be created only once the application object exists.
        log = std::make_unique<QTextEdit>();
        app->setLogTextEdit(log.get());
        log->clear();
    }
    void TearDown() override
    {
        // The edit is detached before it is destroyed, and destroyed before the application. The
        // temporary folder goes last, with the fixture.
        app->removeLogTextEdit(log.get());
        log.reset();
        app.reset();
        QZOVSettings::release();
    }
    // What was posted since the last call.
    std::string takeMessages()
    {
        const QString text = log->toPlainText();
        log->clear();
        return text.toStdString();
    }
};
