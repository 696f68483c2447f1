#pragma once
// The parameter records of the glyph tools whose panels live in this floor,
// and their settings: each record stores and loads itself under the tool's
// keys, lengths in units of a 15000-unit em. Records that name a font file
// hold it guarded, so a closed file reads as no file rather than a dangling
// pointer.
#include "construct.h"
#include "idiscondriver.h"
#include "qzovfffile.h"
#include "qzovfunctionwidget.h"
#include "rwbguideadjust.h"
#include "rwbguidelines.h"
#include "stemadjustdriver.h"
#include "tdiscondriver.h"
#include "zovselection.h"

#include <QMetaType>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <cstring>

class QZOVffFont;

struct CropParam {
    int32_t mode = 0; // 1 keeps partial contours whole, 0 cuts them
    QRectF rect;      // null: the em square
};

typedef int32_t FoldParam;

struct midpoint {
    float x = 0, y = 0;
};

void stemadjust_clear(StemAdjustParam *param);
// The group of values of the given kind, null for another kind.
int32_t *stemadjust_values(StemAdjustParam *param, int type);

struct QZOVffFuncCharMergeParameter {
    QPointer<QZOVffFile> file;
    int32_t fontIndex = 0;
    int32_t glyph = -1;
    int32_t mode = 0;
    int32_t keepWidth = 0;
    int32_t yoff = 0;
    int32_t xpos = 0;
    int32_t ypos = 0;

    bool hasSource() const { return file && glyph != -1; }
    bool operator==(const QZOVffFuncCharMergeParameter &o) const
    {
        return file.data() == o.file.data() && fontIndex == o.fontIndex && glyph == o.glyph && mode == o.mode &&
               keepWidth == o.keepWidth && yoff == o.yoff && xpos == o.xpos && ypos == o.ypos;
    }
};

struct QZOVffFuncCharBkgParam {
    enum { References = 5 };
    QPointer<QZOVffFile> file;
    int32_t fontIndex = 0;
    int32_t gid = -1;
    uint32_t showFlags = 0;
    int32_t position = 0;
    int32_t match = 0;
    int32_t show = 0;
    int32_t xoff[References] = {};
    int32_t yoff[References] = {};
    double emSize = 0;

    bool operator==(const QZOVffFuncCharBkgParam &o) const;
};

struct QZOVffFuncSmfParameter {
    int32_t glyph = -1;
    QZOVffFont *font = nullptr;
    int32_t fontIndex = -1;
};

struct QZOVffInterpolParameter {
    enum { Complex = 1, InGlyph = 2, SameFactors = 4 };
    QPointer<QZOVffFile> file[2];
    int32_t fontIndex[2] = {0, 0};
    int32_t gid[2] = {-1, -1};
    ZOVIndexSelection contours[2];
    int32_t fx = 0;
    int32_t fy = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t bodysize = 0;
    int32_t flags = SameFactors;

    bool operator==(const QZOVffInterpolParameter &o) const;
};

// A background record as the tool starts it: its show flags those of the
// background glyph display kept under "/tool/gedt/bkg".
QZOVffFuncCharBkgParam defaultBkgParam();

// The units per em of a font of a file; 0 when the file is gone or no font.
double fontEm(QZOVffFile *file, int fontIndex);

// The tools' settings, write true stores and false loads; loading keeps a
// field whose key is absent or holds a value the tool cannot use. em is the
// unit size of the edited glyph; 0 counts as 15000.
void exchangeToolSettings(CropParam &p, bool write);
void exchangeFoldSettings(FoldParam &p, bool write);
void exchangeToolSettings(idisconnector_parameter &p, bool write, double em);
void exchangeToolSettings(tdisconnector_parameter &p, bool write, double em);
void exchangeToolSettings(ConstructParam &p, bool write);
void exchangeToolSettings(QZOVffFuncCharMergeParameter &p, bool write, double em);
void exchangeToolSettings(ZovGuidelines &p, bool write, double em);
void exchangeToolSettings(StemAdjustParam &p, bool write, double em);
void exchangeToolSettings(ZovGlAdjustParam &p, bool write);
void exchangeItalicSettings(double &angle, bool write);
// A tool's mode word under its key, stored as it is: a mode that no panel
// button stands for leaves the tool not executable rather than changed.
void exchangeModeSettings(const QString &key, int32_t &mode, bool write);
void exchangeToolSettings(QZOVffFuncCharBkgParam &p, bool write);
void exchangeToolSettings(QZOVffInterpolParameter &p, bool write, double em);

// The italic angle the tools accept: a slant near a right angle would send
// points far off (tan grows without bound), so the angle is kept within
// this many degrees of upright.
constexpr double kItalicAngleLimit = 80.0;
double boundedItalicAngle(double degrees);

// Guideline sets compare by content: two copies of one set hold their own
// entries at different addresses.
template <>
inline bool parameterEqual<ZovGuidelines>(const ZovGuidelines &a, const ZovGuidelines &b)
{
    if (std::memcmp(&a, &b, GUIDELINES_WORDS * 4) != 0 || a.list.count != b.list.count)
        return false;
    return a.list.count == 0 || a.list.entries == b.list.entries ||
           (a.list.entries && b.list.entries &&
            std::memcmp(a.list.entries, b.list.entries, a.list.count * sizeof(ZovGuideline)) == 0);
}

// The mode and the rectangle's four doubles, byte for byte; the padding
// after the mode is not copied through a queued or by-value signal, so a
// whole-record comparison could see a change that is none and echo on.
template <>
inline bool parameterEqual<CropParam>(const CropParam &a, const CropParam &b)
{
    const double ra[4] = {a.rect.x(), a.rect.y(), a.rect.width(), a.rect.height()};
    const double rb[4] = {b.rect.x(), b.rect.y(), b.rect.width(), b.rect.height()};
    return a.mode == b.mode && std::memcmp(ra, rb, sizeof ra) == 0;
}

Q_DECLARE_METATYPE(CropParam)
Q_DECLARE_METATYPE(idisconnector_parameter)
Q_DECLARE_METATYPE(tdisconnector_parameter)
Q_DECLARE_METATYPE(midpoint)
Q_DECLARE_METATYPE(ConstructParam)
Q_DECLARE_METATYPE(StemAdjustParam)
Q_DECLARE_METATYPE(ZovGlAdjustParam)
Q_DECLARE_METATYPE(ZovGuidelines)
Q_DECLARE_METATYPE(QZOVffFuncCharMergeParameter)
Q_DECLARE_METATYPE(QZOVffFuncCharBkgParam)
Q_DECLARE_METATYPE(QZOVffFuncSmfParameter)
Q_DECLARE_METATYPE(QZOVffInterpolParameter)
