#pragma once
// The entries whose code reads a file by its name write the input to a temporary file first.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

// The path of a new file under TMPDIR (else /tmp) holding the bytes, or "" when none could be made.
inline std::string fuzzTempFile(const uint8_t *data, size_t size, const char *stem)
{
    const char *dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + stem + "XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0)
        return {};
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    close(fd);
    return path;
}
