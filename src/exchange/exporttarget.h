#pragma once
// A file written under a temporary name beside its target, with the
// target's extension (which tells an outline font file its type), and
// renamed over the target only once it is complete.
#include "fontexports.h"

#include <QString>

class ExportTarget
{
public:
    explicit ExportTarget(const QString &path);
    ~ExportTarget();
    ExportTarget(const ExportTarget &) = delete;
    ExportTarget &operator=(const ExportTarget &) = delete;

    // A fresh name that no file has; empty when the folder takes no file.
    const QString &temporaryPath() const { return m_temporary; }
    // Puts the temporary file in place of the target; false when it fails.
    bool commit();
    // The failure a test asked for.
    static ExportFileFailure failure();

private:
    QString m_target;
    QString m_temporary;
    bool m_committed = false;
};
