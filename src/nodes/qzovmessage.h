#pragma once
// The one message function and the message-level controls, plus the
// conversion between OpenType LONGDATETIME and Unix time.
#include <QString>
#include <cstdint>

// Where postMessage hands its lines and the level controls. The application
// attaches itself at start-up; without a sink lines go to standard output and
// the controls do nothing.
class QZOVMessageSink
{
public:
    virtual ~QZOVMessageSink() = default;
    virtual void message(const QString &text, bool newline) = 0;
    virtual void setMessageLevel(int level) = 0;
    virtual void reopenLogs() = 0;
};

void setMessageSink(QZOVMessageSink *sink);
QZOVMessageSink *messageSink();

void postMessage(const QString &text, bool newline = true);
// After a failure of the C libraries has been reported: the cause the
// decoder left (sfntcause.h), as an error line of its own, if it left one.
void postCause();
int postCMessage(const char *text, bool newline);
void quietMessages();
void normalMessages();
void reopenMessageSinks();

uint32_t unixToLongDateTime(uint32_t unixSeconds);
uint32_t longDateTimeToUnix(uint32_t longDateTime);
