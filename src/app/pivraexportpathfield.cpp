#include "pivraexportpathfield.h"

#include "qzovpathselector.h"

#include <QPointer>

namespace {

// The collector is a child of the dialog and goes with it.
class CollectorField : public ExportPathField
{
public:
    explicit CollectorField(QZOVPathColEdit *collector) : m_collector(collector) {}
    // The output path: the collector's current path names only files that exist.
    QString currentPath() override { return m_collector ? m_collector->outputPath(false) : QString(); }
    void setPath(const QString &path, bool apply) override
    {
        if (m_collector)
            m_collector->addPath(path, apply);
    }
    void browseSavePath() override
    {
        if (m_collector)
            m_collector->browseSavePath();
    }

private:
    QPointer<QZOVPathColEdit> m_collector;
};

} // namespace

std::unique_ptr<ExportPathField> makePivraExportPathField(QWidget *dialog, QLineEdit *edit,
                                                          const QStringList &patterns, const QStringList &names,
                                                          const QString &key)
{
    return std::make_unique<CollectorField>(new QZOVPathColEdit(dialog, edit, patterns, names, 0, key, QString()));
}
