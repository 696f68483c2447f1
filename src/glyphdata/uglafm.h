#pragma once
// A minimal Adobe Font Metrics file of a repository's glyphs: the font box
// of the metrics scan and one character line per glyph (code -1, advance,
// name or CID, box). The repository holds no font-level texts, so those
// lines carry "???".
#include "sfntstatus.h"

struct UGLRepository;

// 0 written; 1 the metrics scan failed or the file cannot be created or put
// in place; 2 a write failed. The file is written beside path and replaces
// it only when every write succeeded, so a failure leaves path as it was.
SfntStatus uglWriteAfm(UGLRepository *repository, const char *path);
