/*
 * Moves show flags between plain bit masks, the stored settings and a mediator, passing them
 * through a temporary settings object with its guide flags set to 0.
 */
#include "otfshowflags.h"

#include "qzovcharsettings.h"
#include "qzovcharsettingsmediator.h"
#include "qzovsettings.h"

unsigned mediatorShowFlags(const QZOVCharSettingsMediator &mediator, unsigned base)
{
    QZOVCharSettings settings(0);
    settings.setShowFlags(int(base));
    settings.setGuideFlags(0);
    mediator.getSettings(settings);
    return unsigned(settings.showFlags());
}

void setMediatorShowFlags(QZOVCharSettingsMediator &mediator, unsigned flags)
{
    QZOVCharSettings settings(0);
    settings.setShowFlags(int(flags));
    settings.setGuideFlags(0);
    mediator.setSettings(settings);
}

bool exchangeShowFlags(const QString &key, QZOVCharSettingsMediator &mediator, unsigned flags, bool write)
{
    if (write) {
        QZOVSettings::setValue(key, flags);
        return false;
    }
    // The current flags serve as the default, so a missing key reads as unchanged and the mediator
    // is left alone.
    const unsigned stored = QZOVSettings::value(key, flags).toUInt();
    if (stored == flags)
        return false;
    setMediatorShowFlags(mediator, stored);
    return true;
}
