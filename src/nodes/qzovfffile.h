#pragma once
// Root of the tree of one open file: its path, kind, changed flag and
// attributes; every change below ends here and is signalled from here.
#include "qzovffnode.h"

#include <QString>

class QZOVffFile : public QZOVffNode
{
    Q_OBJECT
public:
    QZOVffFile(const QString &filePath, int accessFlags = 0);
    ~QZOVffFile() override;

    virtual void setFilePath(const QString &path);

    int fileType() const override;
    int accessFlags() const override;
    void setChanged(const QByteArray &path) override;
    QZOVffSelection *lastChangeSelection() override;
    QZOVffSelection *secondSelection() override;
    QZOVffSelection *thirdSelection() override;

    const QString &filePath() const { return m_filePath; }
    const QByteArray &localFilePath() const { return m_localFilePath; }
    QString fileName() const;
    int fileKind() const { return m_fileKind; }
    bool isChanged() const { return m_fileChanged; }

    void markChanged();
    void clearChanged();
    void addAttribute(const char *word);
    void clearAttributes();
    // The attribute words are also the list attachments are appended to.
    void clearAttachmentText() { clearAttributes(); }
    bool hasAttribute(const char *word) const;
    const QByteArray &attributes() const { return m_attributes; }
    void setLastChange(const QByteArray &path, int first, int last);
    int close();
    int checkAccess(const QString &newPath);
    // Writes the file under a new path; when the write fails the file keeps
    // its old path, so the next save does not go to a file that never came.
    int saveAs(const QString &path);
    // Whether the last store failed to write the file.
    virtual bool storeFailed() const { return false; }

signals:
    void formatChanged(const char *path);
    void formatChanged();
    void changedFlagChanged();
    void filePathChanged();
    void attachmentChanged(const char *path);
    void attributesChanged();

protected:
    void setFileKind(int kind) { m_fileKind = kind; }

private:
    QString m_filePath;
    QByteArray m_localFilePath;
    QByteArray m_attributes;
    int32_t m_fileKind = 0;
    bool m_fileChanged = false;
    QZOVffSelection *m_lastChange = nullptr;
    QZOVffSelection *m_second = nullptr;
    QZOVffSelection *m_third = nullptr;
};
