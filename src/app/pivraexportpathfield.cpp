#include "pivraexportpathfield.h"

#include "qzovpathselector.h"

#include <QLineEdit>
#include <QPointer>

namespace {

// The collector is a child of the dialog and goes with it.
class CollectorField : public ExportPathField
{
public:
    explicit CollectorField(QZOVPathColEdit *collector) : m_collector(collector) {}
    // The path the line edit shows, proposed or browsed: the collector's own
    // current path names only files that exist.
    QString currentPath() override
    {
        if (!m_collector)
            return QString();
        return m_collector->lineEdit() ? m_collector->lineEdit()->text() : m_collector->outputPath(false);
    }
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
