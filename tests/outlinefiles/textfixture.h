#pragma once
// Small text files on disk for the readers of the outline file library.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// A file under /tmp holding the given bytes, removed with the object.
class TextFixture
{
public:
    explicit TextFixture(const std::string &bytes = std::string())
    {
        char name[] = "/tmp/kyvtextXXXXXX";
        const int fd = mkstemp(name);
        m_path = name;
        if (fd >= 0) {
            if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
                m_path.clear();
            close(fd);
        }
    }
    ~TextFixture() { remove(m_path.c_str()); }
    TextFixture(const TextFixture &) = delete;
    TextFixture &operator=(const TextFixture &) = delete;

    const char *path() const { return m_path.c_str(); }
    std::string bytes() const { return contentsOf(m_path.c_str()); }

    static std::string contentsOf(const char *path)
    {
        std::string out;
        if (FILE *f = fopen(path, "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
                out.append(buffer, n);
            fclose(f);
        }
        return out;
    }

private:
    std::string m_path;
};
