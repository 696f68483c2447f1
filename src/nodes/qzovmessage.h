#pragma once
// The one message function and the message-level controls, plus the
// conversion between OpenType LONGDATETIME and Unix time.
#include <QString>
#include <cstdint>

void postMessage(const QString &text, bool newline = true);
int postCMessage(const char *text, bool newline);
void quietMessages();
void normalMessages();
void reopenMessageSinks();

uint32_t unixToLongDateTime(uint32_t unixSeconds);
uint32_t longDateTimeToUnix(uint32_t longDateTime);
