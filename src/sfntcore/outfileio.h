#pragma once
// The thin file layer of the outline font files. Every file operation of
// the outline file code goes through here, so that a test can make any of
// them fail (tests run as root, where permissions cannot be provoked) and
// can fix the date that ends up in a file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/types.h>

enum OutFileOp {
    OUTFILE_OP_ACCESS, // existence, readability and writability tests
    OUTFILE_OP_OPEN, // stdio and unbuffered opens, temporary files
    OUTFILE_OP_READ,
    OUTFILE_OP_WRITE,
    OUTFILE_OP_SEEK,
    OUTFILE_OP_FLUSH,
    OUTFILE_OP_CLOSE,
    OUTFILE_OP_REMOVE,
    OUTFILE_OP_RENAME,
    OUTFILE_OP_COUNT,
};

// The test hook: called before each operation with its kind and the path it
// concerns (null for operations on an open stream); a nonzero return makes
// the operation fail as the real call would. Null removes the hook.
using OutFileHook = int (*)(OutFileOp op, const char *path, void *context);
void outfile_set_hook(OutFileHook hook, void *context);

// Convenience on top of the hook: the n-th next operation of kind op fails
// (n = 1: the next one), and with every_later also all after it. n = 0
// clears that kind. outfile_reset_failures clears all kinds and the counts.
void outfile_fail_nth(OutFileOp op, int n, bool every_later);
void outfile_reset_failures();
// Operations of kind op seen since the last reset (counted while no hook of
// the caller's own is installed).
int outfile_count(OutFileOp op);

// Path tests; false also when the hook refuses.
bool outfile_exists(const char *path);
bool outfile_readable(const char *path);
bool outfile_writable(const char *path);

// Buffered streams; the modes are those of fopen.
FILE *outfile_open(const char *path, const char *mode);
size_t outfile_read(void *buffer, size_t size, size_t count, FILE *file);
size_t outfile_write(const void *buffer, size_t size, size_t count, FILE *file);
int outfile_seek(FILE *file, int64_t offset, int whence); // 0 on success
int64_t outfile_tell(FILE *file); // -1 on failure
int outfile_flush(FILE *file); // 0 on success
int outfile_close(FILE *file); // 0 on success; a null stream is fine

// Unbuffered binary files: open for reading, size, reads in pieces.
int outfile_raw_open(const char *path); // descriptor, or -1
int64_t outfile_raw_size(int fd); // -1 on failure
int64_t outfile_raw_read(int fd, void *buffer, size_t count); // bytes, -1 on failure
int outfile_raw_close(int fd);

int outfile_remove(const char *path); // 0 on success
int outfile_rename(const char *from, const char *to); // 0 on success; replaces to

// A new file created exclusively in the directory of target, for writing a
// replacement beside it ("w+b"); its path goes to temp_path (capacity
// bytes). Null on failure.
FILE *outfile_create_beside(const char *target, char *temp_path, size_t capacity);
// The permission bits a replacement of target gets: target's own, or those a
// new file gets under the process's umask when there is no target.
mode_t outfile_new_mode(const char *target);

// The local calendar date: day 1-31, month 1-12, four-digit year. False when
// the clock gives none. A test clock replaces the system clock; null
// restores it.
using OutFileClock = bool (*)(int *day, int *month, int *year);
void outfile_set_clock(OutFileClock clock);
bool outfile_today(int *day, int *month, int *year);
