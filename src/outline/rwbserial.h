#pragma once
// A record as a flat byte block in host byte order: a 52-byte head (point
// count, flag word, number, unit, four metrics, extra size), then types, x,
// y and the extra block. Header and contour table are rebuilt on reading.
// Buffers of such blocks back to back are reached by ordinal or number.
#include "rwbcharacter.h"

enum { RWB_SERIAL_HEAD_SIZE = 52 };

enum RwbSerialSeek {
    RWB_SEEK_ORDINAL = 0,
    RWB_SEEK_NUMBER = 1,
};

int rwb_serialize(RwbCharacter *rec, int with_extra, char *buffer, unsigned *size);
int rwb_deserialize(RwbCharacter *rec, const char *buffer, unsigned *size);
int rwb_serial_read_head(int *n, int *flags, int *number, int *unit, double *width, double *lsb, double *height,
                         double *tsb, unsigned *e, const char *buffer, unsigned *size);
int rwb_serial_seek(int mode, int *key, const char **position, unsigned *remaining);
int rwb_deserialize_at(RwbCharacter *rec, int mode, int key, const char *buffer, unsigned *size);
int rwb_serial_head_at(int *n, int *flags, int *number, int *unit, double *width, double *lsb, double *height,
                       double *tsb, int mode, int key, const char *buffer, unsigned *size);
int rwb_serial_count(const char *buffer, unsigned size);
int rwb_serial_index(int ordinal, const char *buffer, unsigned size);
int rwb_serial_number(int number, const char *buffer, unsigned size);
