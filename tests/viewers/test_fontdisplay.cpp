#include "appfixture.h"
#include "otffontdisplay.h"
#include "qzovfffile.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QSignalSpy>
#include <memory>

using FontDisplay = WidgetTest;

TEST_F(FontDisplay, NamesTheFileAndFontItShowsAndForgetsAClosedFile)
{
    OTFFontDisplay viewer;
    EXPECT_EQ(viewer.file(), nullptr);
    EXPECT_EQ(viewer.displayText(), QString());

    auto file = std::make_unique<QZOVffFile>(QStringLiteral("/fonts/a.ttc"));
    viewer.setOTF(file.get(), 2);
    EXPECT_EQ(viewer.file(), file.get());
    EXPECT_EQ(viewer.fontIndex(), 2u);
    EXPECT_EQ(viewer.displayText(), QStringLiteral("/fonts/a.ttc\nFont 2"));

    viewer.setOTF(nullptr, 5);
    EXPECT_EQ(viewer.file(), nullptr);
    EXPECT_EQ(viewer.fontIndex(), 0u);
    EXPECT_EQ(viewer.displayText(), QString());

    viewer.setOTF(file.get(), 1);
    file.reset();
    EXPECT_EQ(viewer.file(), nullptr);
    EXPECT_EQ(viewer.displayText(), QString());
    // Painting an emptied viewer is harmless.
    viewer.grab();
}

TEST_F(FontDisplay, ReportsFocusInAndOut)
{
    OTFFontDisplay viewer;
    QSignalSpy spy(&viewer, &OTFFontDisplay::focusChanged);
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&viewer, &in);
    QCoreApplication::sendEvent(&viewer, &out);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy[0][0].toBool());
    EXPECT_FALSE(spy[1][0].toBool());
}
