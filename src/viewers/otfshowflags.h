#pragma once
// The show flags the font and glyph viewers keep in their view boxes and in
// the settings.
#include <QString>

class QZOVCharSettingsMediator;

// The base flags with the masks of the mediator's checked view boxes.
unsigned mediatorShowFlags(const QZOVCharSettingsMediator &mediator, unsigned base);

// Checks the mediator's view boxes after the flags.
void setMediatorShowFlags(QZOVCharSettingsMediator &mediator, unsigned flags);

// Writes the flags under key, or reads the stored ones back into the
// mediator; true when stored flags differing from flags were read, so the
// caller's view must follow.
bool exchangeShowFlags(const QString &key, QZOVCharSettingsMediator &mediator, unsigned flags, bool write);
