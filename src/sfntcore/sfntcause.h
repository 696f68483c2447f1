#pragma once
// Why a decoder refused its input, in a line a user can read. The decoder
// that knows the cause leaves it here; the caller that reports the failure
// status clears it before the call and reads it afterwards. One at a time,
// on the GUI thread, like the codecs themselves.

// Forgets the cause left by an earlier call.
void SfntClearCause();
// Leaves a cause (printf format, C locale); a later one replaces it.
void SfntSetCause(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// The cause left since the last clear, "" when none.
const char *SfntCause();
