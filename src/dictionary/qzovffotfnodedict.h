#pragma once
// The program's node dictionary for sfnt fonts: describes node paths through
// the translated description table, reads a few fields, labels and types the
// nodes and comments on list items. Used on the GUI thread only: a lookup of
// a path without a description adds to the table, and building a comment
// moves the current item of lists it walks.
#include "qzovffnodedictionary.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <cstdint>

class QByteArray;
class QRegularExpressionMatch;
class QZOVffList;
class QZOVffOTFMainNode;
struct CommentPlan;

class QZOVffOTFNodeDict : public QZOVffNodeDictionary
{
    Q_OBJECT
public:
    // Takes every translated table text now: install the catalogue first.
    explicit QZOVffOTFNodeDict(QObject *parent = nullptr);
    ~QZOVffOTFNodeDict() override;

    QString nodeLabel(QZOVffNode *node) override;
    QString nodeDescription(const QString &path) override;
    QString valueText(QZOVffNode *node) override;
    QString nodeComment(QZOVffNode *node) override;
    QString typeName(QZOVffNode *node) override;
    using QZOVffNodeDictionary::nodeDescription;

    // Readers of head macStyle, OS/2 fsSelection and OS/2 usWeightClass; each
    // appends to the text without a separator of its own.
    static void macStyleText(QString &text, uint32_t flags);
    static void fsSelectionText(QString &text, uint32_t flags);
    static void weightClassText(QString &text, int32_t weight);

    // Glyph names of the font that holds the node ("GID%1" outside a font).
    void appendGlyphName(QString &text, QZOVffNode *node, int glyphIndex, bool note);
    void appendChildGlyphName(QString &text, QZOVffNode *node, const char *fieldName);
    // Cut before a piece that would take the text past the limit; the last
    // name is never cut.
    void appendGlyphNameList(QString &text, QZOVffList *list, const char *fieldName, int limit);

    // The language text of a name record (platform 1 Macintosh, 3 Windows)
    // and the text of a name ID, with the fallback words for unknown ones.
    void appendLanguageName(QString &text, int32_t platformId, int32_t languageId);
    void appendNameIdText(QString &text, int32_t nameId);

    // Which of the ordered comment cases (1 to 21) describes a node path; 0 for none.
    static int commentCase(const QString &path, QRegularExpressionMatch *match = nullptr);

private:
    void fillBaselineTagTexts();
    void fillDescriptionTexts();
    void fillFeatureTagTexts();
    void fillLanguageSystemTagTexts();
    void fillScriptTagTexts();
    void fillLookupTypeTexts();
    void fillMacLanguageTexts();
    void fillWindowsLanguageTexts();
    void fillNameIdTexts();

    QString pathDescription(QZOVffNode *node);
    static int lookupTypeAbove(QZOVffNode *node);
    static QString cffSuffix(QZOVffNode *node);
    static void appendFontGlyphName(QZOVffOTFMainNode *font, QString &text, int glyphIndex, bool note);
    void appendFontWideComment(QString &text, const CommentPlan &plan, QZOVffNode *node, QZOVffList *list);
    void appendLayoutComment(QString &text, const CommentPlan &plan, QZOVffNode *node, QZOVffList *list,
                             const QByteArray &path);
    void appendGdefComment(QString &text, int which, QZOVffNode *node, QZOVffList *list);
    void appendBaseComment(QString &text, int which, QZOVffList *list);
    void appendLayoutListComment(QString &text, const CommentPlan &plan, QZOVffNode *node, QZOVffList *list);
    void appendLayoutSubtableComment(QString &text, int which, QZOVffNode *node, QZOVffList *list,
                                     const QByteArray &path, bool gpos);
    void appendLayoutRecordComment(QString &text, int kind, QZOVffNode *node, QZOVffList *list, bool gpos);
    QString tagName(const QHash<QString, QString *> &table, int32_t tag) const;

    // The font of the last glyph named: most glyphs named in a row are of
    // nodes in one font, whose ancestors are cheaper to compare than to cast.
    // Fonts never nest, so a font above a node is the node's font.
    QZOVffOTFMainNode *fontOf(QZOVffNode *node);
    QPointer<QZOVffOTFMainNode> lastFont;
    // Most nodes have no comment of their own: the translated text is taken once.
    const QString noComment;
    QHash<QString, QString *> baselineTagTexts;
    QHash<QString, QString *> descriptionTexts;
    QHash<QString, QString *> featureTagTexts;
    QHash<QString, QString *> languageSystemTagTexts;
    QHash<QString, QString *> scriptTagTexts;
    QHash<QString, QString *> lookupTypeTexts;
    QHash<int32_t, QString *> macLanguageTexts;
    QHash<int32_t, QString *> windowsLanguageTexts;
    QHash<int32_t, QString *> nameIdTexts;
};
