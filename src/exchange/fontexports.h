#pragma once
// The exports of one font of an open font file into files of other kinds:
// AFM metrics, the character layout (CHA), the variation sequence list, an
// outline font file and ZFM metrics. Each returns an empty text on success,
// otherwise why it failed. Each writes beside the target and puts the file
// in place only when it is complete, so a failure keeps what was there.
#include <QString>

class QZOVffXNode;

QString exportAfmFile(const QZOVffXNode &node, int fontIndex, const QString &path, bool kerningFromGpos);
QString exportChaFile(const QZOVffXNode &font, int fontIndex, const QString &path);
QString exportUvsFile(const QZOVffXNode &font, int fontIndex, const QString &path);
QString exportOutlineFontFile(const QZOVffXNode &font, int fontIndex, const QString &path);
QString exportZfmFile(const QZOVffXNode &font, int fontIndex, const QString &path);

// What a test makes fail in the file layer of the exports: opening the
// temporary file, or the writing (as if the disk were full). Returns the
// previous setting.
enum class ExportFileFailure { None, Open, Write };
ExportFileFailure setExportFileFailure(ExportFileFailure failure);
