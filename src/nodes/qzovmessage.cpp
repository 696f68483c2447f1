/*
 * Sends program text to one attached sink, or to standard output while none is attached, and
 * shifts 32-bit times between the 1970 and 1904 epochs. postCause and postCMessage both end in
 * postMessage, so the shared pointer s_sink decides where their lines go.
 */
#include "qzovmessage.h"

#include "sfntcause.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
QZOVMessageSink *s_sink = nullptr;
}

void setMessageSink(QZOVMessageSink *sink)
{
    s_sink = sink;
}

QZOVMessageSink *messageSink()
{
    return s_sink;
}

void postMessage(const QString &text, bool newline)
{
    if (QZOVMessageSink *sink = s_sink) {
        sink->message(text, newline);
        return;
    }
    QByteArray bytes = text.toLocal8Bit();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    if (newline)
        fputc('\n', stdout);
    fflush(stdout);
}

void postCause()
{
    if (const char *cause = SfntCause(); *cause)
        postMessage(QCoreApplication::translate("QZOVMessage", "[ERROR] %1").arg(QString::fromLatin1(cause)));
    // Said once: a later failure without a cause of its own must not repeat it.
    SfntClearCause();
}

int postCMessage(const char *text, bool newline)
{
    QString s = QString::fromLocal8Bit(text ? text : "");
    // postMessage ends the line itself when newline is set, so one trailing newline comes off to
    // avoid a blank line.
    if (newline && s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    postMessage(s, newline);
    return 0;
}

void quietMessages()
{
    if (s_sink)
        s_sink->setMessageLevel(1);
}

void normalMessages()
{
    if (s_sink)
        s_sink->setMessageLevel(2);
}

void reopenMessageSinks()
{
    if (s_sink)
        s_sink->reopenLogs();
}

static const uint32_t kUnixEpochIn1904 = 2082844800u;

uint32_t unixToLongDateTime(uint32_t unixSeconds)
{
    // Saturates instead of wrapping. The largest input that still fits is 4294967295 - 2082844800
    // = 2212122495.
    if (unixSeconds > 0xFFFFFFFFu - kUnixEpochIn1904)
        return 0xFFFFFFFFu;
    return unixSeconds + kUnixEpochIn1904;
}

uint32_t longDateTimeToUnix(uint32_t longDateTime)
{
    if (longDateTime < kUnixEpochIn1904)
        return 0;
    return longDateTime - kUnixEpochIn1904;
}
