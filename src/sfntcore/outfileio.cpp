/*
 * Puts a thin gate in front of stdio and POSIX file calls. A wrapper checks its arguments, asks
 * allowed() for permission and then makes the real call, so a refusal comes back as the call's
 * ordinary failure value with errno set to EIO. The hook, the failure countdowns and the counters
 * are process-wide statics without locking, so set them up before other threads do file work. The
 * date functions and outfile_new_mode do not pass through the gate.
 */
#include "outfileio.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

OutFileHook g_hook = nullptr;
void *g_context = nullptr;
OutFileClock g_clock = nullptr;

// With countdown 3, two operations pass and the third fails. The countdown then rests at 0, or
// with everyLater goes back to 1 so that the next operation fails too.
struct Failure {
    int countdown = 0; // 0: off
    bool everyLater = false;
};
Failure g_failures[OUTFILE_OP_COUNT];
int g_counts[OUTFILE_OP_COUNT];

// True when the operation may go ahead.
bool allowed(OutFileOp op, const char *path)
{
    // Counting comes before both checks, so a refused attempt is counted as well.
    ++g_counts[op];
    Failure &f = g_failures[op];
    if (f.countdown > 0) {
        if (--f.countdown == 0) {
            if (f.everyLater)
                f.countdown = 1;
            errno = EIO;
            return false;
        }
    }
    // The hook is asked only when the countdown has not already refused.
    if (g_hook && g_hook(op, path, g_context) != 0) {
        errno = EIO;
        return false;
    }
    return true;
}

bool systemToday(int *day, int *month, int *year)
{
    const time_t now = time(nullptr);
    if (now == time_t(-1))
        return false;
    // tm_mon counts from 0 and tm_year from 1900, so the values 0 and 124 become month 1 of year
    // 2024.
    struct tm local;
    if (!localtime_r(&now, &local))
        return false;
    *day = local.tm_mday;
    *month = local.tm_mon + 1;
    *year = local.tm_year + 1900;
    return true;
}

} // namespace

void outfile_set_hook(OutFileHook hook, void *context)
{
    g_hook = hook;
    g_context = context;
}

void outfile_fail_nth(OutFileOp op, int n, bool every_later)
{
    if (op < 0 || op >= OUTFILE_OP_COUNT)
        return;
    g_failures[op].countdown = n > 0 ? n : 0;
    g_failures[op].everyLater = every_later;
}

void outfile_reset_failures()
{
    // Only countdowns and counts go back to zero; an installed hook or clock stays.
    for (int i = 0; i < OUTFILE_OP_COUNT; ++i) {
        g_failures[i] = Failure();
        g_counts[i] = 0;
    }
}

int outfile_count(OutFileOp op)
{
    return op >= 0 && op < OUTFILE_OP_COUNT ? g_counts[op] : 0;
}

bool outfile_exists(const char *path)
{
    return path && allowed(OUTFILE_OP_ACCESS, path) && access(path, F_OK) == 0;
}

bool outfile_readable(const char *path)
{
    return path && allowed(OUTFILE_OP_ACCESS, path) && access(path, R_OK) == 0;
}

bool outfile_writable(const char *path)
{
    return path && allowed(OUTFILE_OP_ACCESS, path) && access(path, W_OK) == 0;
}

FILE *outfile_open(const char *path, const char *mode)
{
    if (!path || !mode || !allowed(OUTFILE_OP_OPEN, path))
        return nullptr;
    return fopen(path, mode);
}

size_t outfile_read(void *buffer, size_t size, size_t count, FILE *file)
{
    if (!file || !allowed(OUTFILE_OP_READ, nullptr))
        return 0;
    return fread(buffer, size, count, file);
}

size_t outfile_write(const void *buffer, size_t size, size_t count, FILE *file)
{
    if (!file || !allowed(OUTFILE_OP_WRITE, nullptr))
        return 0;
    return fwrite(buffer, size, count, file);
}

int outfile_seek(FILE *file, int64_t offset, int whence)
{
    if (!file || !allowed(OUTFILE_OP_SEEK, nullptr))
        return -1;
    return fseeko(file, off_t(offset), whence) == 0 ? 0 : -1;
}

int64_t outfile_tell(FILE *file)
{
    if (!file || !allowed(OUTFILE_OP_SEEK, nullptr))
        return -1;
    return int64_t(ftello(file));
}

int outfile_flush(FILE *file)
{
    if (!file || !allowed(OUTFILE_OP_FLUSH, nullptr))
        return -1;
    return fflush(file) == 0 ? 0 : -1;
}

int outfile_close(FILE *file)
{
    if (!file)
        return 0;
    // The stream is released even when the test makes the close fail, so
    // that no descriptor leaks.
    const bool ok = allowed(OUTFILE_OP_CLOSE, nullptr);
    // fclose writes out what is still buffered, so a failure here can mean lost data even after
    // successful writes.
    const int rc = fclose(file);
    return ok && rc == 0 ? 0 : -1;
}

int outfile_raw_open(const char *path)
{
    if (!path || !allowed(OUTFILE_OP_OPEN, path))
        return -1;
    return open(path, O_RDONLY | O_CLOEXEC);
}

int64_t outfile_raw_size(int fd)
{
    // The size query counts as a SEEK operation, like outfile_tell.
    if (fd < 0 || !allowed(OUTFILE_OP_SEEK, nullptr))
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

int64_t outfile_raw_read(int fd, void *buffer, size_t count)
{
    if (fd < 0 || !allowed(OUTFILE_OP_READ, nullptr))
        return -1;
    // read may deliver less than asked, so the loop goes on until the request is filled. A result
    // below count therefore means end of file; an error after some bytes gives -1, not the partial
    // count.
    size_t done = 0;
    while (done < count) {
        const ssize_t got = read(fd, static_cast<char *>(buffer) + done, count - done);
        if (got < 0) {
            // A signal interrupted the call before any data came, so the same piece is asked for
            // again.
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += size_t(got);
    }
    return int64_t(done);
}

int outfile_raw_close(int fd)
{
    if (fd < 0)
        return 0;
    const bool ok = allowed(OUTFILE_OP_CLOSE, nullptr);
    const int rc = close(fd);
    return ok && rc == 0 ? 0 : -1;
}

int outfile_remove(const char *path)
{
    if (!path || !allowed(OUTFILE_OP_REMOVE, path))
        return -1;
    return remove(path) == 0 ? 0 : -1;
}

int outfile_rename(const char *from, const char *to)
{
    // The hook is given the destination path, not the source.
    if (!from || !to || !allowed(OUTFILE_OP_RENAME, to))
        return -1;
    return rename(from, to) == 0 ? 0 : -1;
}

FILE *outfile_create_beside(const char *target, char *temp_path, size_t capacity)
{
    static const char suffix[] = ".kyvtmpXXXXXX";
    if (!target || !temp_path)
        return nullptr;
    const size_t length = strlen(target);
    // sizeof suffix includes the NUL: 13 characters make 14 bytes, so a 10-character target needs
    // a capacity of 24.
    if (length + sizeof suffix > capacity)
        return nullptr;
    memcpy(temp_path, target, length);
    memcpy(temp_path + length, suffix, sizeof suffix);
    if (!allowed(OUTFILE_OP_OPEN, temp_path))
        return nullptr;
    // mkstemp overwrites the X characters in place, which leaves the real name in temp_path for
    // the caller to rename or remove.
    const int fd = mkstemp(temp_path);
    if (fd < 0)
        return nullptr;
    // mkstemp makes the file 0600; the replacement keeps the target's bits.
    (void)fchmod(fd, outfile_new_mode(target));
    FILE *file = fdopen(fd, "w+b");
    // fdopen takes over the descriptor only on success, so here it must be closed by hand and the
    // empty file removed.
    if (!file) {
        close(fd);
        remove(temp_path);
    }
    return file;
}

mode_t outfile_new_mode(const char *target)
{
    struct stat st;
    if (target && stat(target, &st) == 0)
        return st.st_mode & 07777;
    // The mask can be read only by setting one, so it is set to 0 and put straight back. A mask of
    // 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void outfile_set_clock(OutFileClock clock)
{
    g_clock = clock;
}

bool outfile_today(int *day, int *month, int *year)
{
    // The results start at zero and are stored even on failure, so a failing system clock leaves 0
    // in them.
    int d = 0, m = 0, y = 0;
    const bool ok = g_clock ? g_clock(&d, &m, &y) : systemToday(&d, &m, &y);
    if (day)
        *day = d;
    if (month)
        *month = m;
    if (year)
        *year = y;
    return ok;
}
