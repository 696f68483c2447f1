#pragma once
// Small records built in the tests of the outline library.
#include "pointarrayfixture.h"
#include "rwbcharacter.h"

#include <cstdint>
#include <memory>
#include <vector>

struct RecordDeleter {
    void operator()(RwbCharacter *rec) const { rwb_delete(&rec); }
};
using Record = std::unique_ptr<RwbCharacter, RecordDeleter>;

inline Record newRecord()
{
    return Record(rwb_new());
}

struct OutlinePoint {
    int16_t type;
    float x;
    float y;
};

// The points as the three arrays rwb_set_points takes.
inline PointArrays arraysOf(const std::vector<OutlinePoint> &points)
{
    PointArrays arrays;
    for (const OutlinePoint &p : points)
        arrays.add(p.type, p.x, p.y);
    return arrays;
}

// Puts the points into the record's arrays without touching its header or
// contour table.
inline void putPoints(RwbCharacter *rec, const std::vector<OutlinePoint> &points)
{
    rwb_resize_points(rec, 1, int(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        rec->types[i] = points[i].type;
        rec->x[i] = points[i].x;
        rec->y[i] = points[i].y;
    }
    rec->pointCount = int(points.size());
}

// A contour table written word by word for contours of these point counts,
// with the given senses and nesting counts.
struct ContourWords {
    int points;
    int sense;
    int nesting;
};

inline void putContourTable(RwbCharacter *rec, const std::vector<ContourWords> &contours)
{
    rwb_resize_contours(rec, 1, int(contours.size()));
    const int length = 6 * int(contours.size()) + 2;
    rec->contours[0] = int16_t((length - 1) / 2048);
    rec->contours[1] = int16_t(length - 2048 * rec->contours[0]);
    int first = 1;
    for (size_t c = 0; c < contours.size(); ++c) {
        int16_t *entry = rec->contours + 2 + 6 * c;
        const int address = 2 * first + 1;
        entry[0] = int16_t((address - 1) / 2048);
        entry[1] = int16_t(address - 2048 * entry[0]);
        entry[2] = int16_t(contours[c].sense);
        entry[3] = int16_t(contours[c].nesting);
        entry[4] = 0;
        entry[5] = int16_t(contours[c].points);
        first += contours[c].points;
    }
}

// A closed square of side s at (x, y) as five points, the fifth closing it.
inline std::vector<OutlinePoint> closedSquare(float x, float y, float s)
{
    return {{RWB_FIRST, x, y}, {RWB_CORNER, x + s, y}, {RWB_CORNER, x + s, y + s},
            {RWB_CORNER, x, y + s}, {RWB_CORNER, x, y}};
}
