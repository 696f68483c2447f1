// Widget geometry follows the application font and style. Every application
// object a Qt test makes gets the same ones, whatever fonts and desktop the
// machine has, so row heights and visible rows agree everywhere.
#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QStyle>

#include <cstdio>
#include <cstdlib>

namespace {

void fixTestLook()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QApplication::setFont(font);
        QApplication::setStyle(QStringLiteral("Fusion"));
    } else {
        QGuiApplication::setFont(font);
    }
    const QFontInfo got(QGuiApplication::font());
    if (got.family() != QLatin1String("DejaVu Sans") || got.pixelSize() != 12) {
        fprintf(stderr, "the test font DejaVu Sans 12 px resolved to %s %d px (package fonts-dejavu-core)\n",
                qPrintable(got.family()), got.pixelSize());
        std::abort();
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(fixTestLook)
