/*
 * Makes path fields for the export dialog, through a registered maker if there is one and
 * otherwise as a plain field with Qt's save dialog. The maker is one shared function object that
 * applies to fields made after it is set; existing fields keep their kind.
 */
#include "exportpathfield.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>

namespace {

// Built on first use, so registration does not depend on static initialisation order.
ExportPathFieldMaker &registeredMaker()
{
    static ExportPathFieldMaker maker;
    return maker;
}

// The field without the application: the line edit holds the path.
class PlainPathField : public ExportPathField
{
public:
    PlainPathField(QWidget *dialog, QLineEdit *edit, const QStringList &patterns, const QStringList &names)
        : m_dialog(dialog), m_edit(edit)
    {
        // Names A and B with patterns *.a and *.b give "A (*.a);;B (*.b)".
        for (int i = 0; i < patterns.size(); ++i)
            m_filter += (i ? QStringLiteral(";;") : QString()) + names.value(i) + QStringLiteral(" (")
                        + patterns[i] + QLatin1Char(')');
        if (m_edit)
            m_edit->setEnabled(false);
    }
    QString currentPath() override { return m_path; }
    // Without apply, the line edit keeps showing the earlier text.
    void setPath(const QString &path, bool apply) override
    {
        m_path = path;
        if (apply && m_edit)
            m_edit->setText(path);
    }
    void browseSavePath() override
    {
        const QString chosen = QFileDialog::getSaveFileName(m_dialog, QString(), m_path, m_filter);
        // A cancelled dialog returns an empty string and leaves the path alone.
        if (!chosen.isEmpty())
            setPath(chosen, true);
    }

private:
    QPointer<QWidget> m_dialog;
    QPointer<QLineEdit> m_edit;
    QString m_filter;
    QString m_path;
};

} // namespace

ExportPathFieldMaker setExportPathFieldMaker(ExportPathFieldMaker maker)
{
    ExportPathFieldMaker previous = std::move(registeredMaker());
    // Must follow the move at once, since a moved-from function has an unspecified state.
    registeredMaker() = std::move(maker);
    return previous;
}

std::unique_ptr<ExportPathField> makeExportPathField(QWidget *dialog, QLineEdit *edit, const QStringList &patterns,
                                                     const QStringList &names, const QString &key)
{
    if (const ExportPathFieldMaker &maker = registeredMaker())
        return maker(dialog, edit, patterns, names, key);
    return std::make_unique<PlainPathField>(dialog, edit, patterns, names);
}
