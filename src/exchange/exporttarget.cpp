/*
 * Export data goes first to a hidden sibling of the target: the constructor finds a free name, the
 * caller writes there, and commit() renames the result over the target. Without a successful
 * commit() the destructor deletes the temporary file. One process-wide failure setting can make
 * the constructor or commit() fail on request.
 */
#include "exporttarget.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

namespace {

ExportFileFailure s_failure = ExportFileFailure::None;

} // namespace

ExportFileFailure setExportFileFailure(ExportFileFailure failure)
{
    // The previous setting goes back to the caller, which can restore it afterwards.
    const ExportFileFailure previous = s_failure;
    s_failure = failure;
    return previous;
}

ExportFileFailure ExportTarget::failure()
{
    return s_failure;
}

ExportTarget::ExportTarget(const QString &path) : m_target(path)
{
    if (s_failure == ExportFileFailure::Open)
        return;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // For a target Foo.ttf the pattern is .Foo-XXXXXX.ttf in the same folder, which keeps the
    // later rename within one directory.
    QString pattern = info.absoluteDir().filePath(QLatin1Char('.') + info.completeBaseName() + QLatin1String("-XXXXXX"));
    if (!suffix.isEmpty())
        pattern += QLatin1Char('.') + suffix;
    // Made exclusively, so that the name is ours; the writers create the
    // file again themselves (the ZFM writer would not overwrite it).
    QTemporaryFile probe(pattern);
    probe.setAutoRemove(false);
    if (!probe.open())
        return;
    m_temporary = probe.fileName();
    probe.close();
    QFile::remove(m_temporary);
}

ExportTarget::~ExportTarget()
{
    if (!m_committed && !m_temporary.isEmpty())
        QFile::remove(m_temporary);
}

bool ExportTarget::commit()
{
    if (m_temporary.isEmpty() || s_failure == ExportFileFailure::Write)
        return false;
    std::error_code error;
    // The error_code overload reports failure without throwing; m_committed then stays false and
    // the destructor removes the temporary file.
    std::filesystem::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData(),
                            error);
    m_committed = !error;
    return m_committed;
}
