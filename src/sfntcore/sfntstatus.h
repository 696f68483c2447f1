#pragma once
// Status codes of the sfnt library. 0 is success, 7000 and up are failures,
// 8000 and up are warnings after which the result is still usable.
#include <cstdint>

typedef uint16_t SfntStatus;

enum : SfntStatus {
    SFNT_OK = 0,
    SFNT_TABLE_NOT_FOUND = 7000,
    SFNT_TABLE_PRESENT = 7001,
    SFNT_NO_MEMORY = 7002,
    SFNT_OPEN_FAILED = 7003,
    SFNT_READ_FAILED = 7004,
    SFNT_WRITE_FAILED = 7005,
    SFNT_INVALID = 7006,
    SFNT_NO_HEAD = 7010,
    SFNT_NO_HHEA = 7011,
    SFNT_NO_MAXP = 7014,
    SFNT_BAD_VERSION = 7015,
    SFNT_BAD_FORMAT = 7022,
    SFNT_OFFSET_OVERFLOW = 7023,
    SFNT_WARN_CMAP_PARTIAL = 8001,
    SFNT_WARN_LOCA_EXTRA = 8002,
};

inline bool SfntIsWarning(SfntStatus s) { return s >= 8000; }
inline bool SfntFailed(SfntStatus s) { return s != 0 && s < 8000; }
