#pragma once
// The graphics state and its device-space current path: the path records, the routines that
// build and free them, and the path-construction operators newpath, currentpoint, moveto,
// rmoveto, lineto, rlineto, curveto, rcurveto, arc, arcn, arcto and closepath.
#include "psenv.h"

enum : int32_t {
    PS_SEG_ARC = 0,
    PS_SEG_MOVETO = 1,
    PS_SEG_LINETO = 2,
    PS_SEG_CURVETO = 3,
    PS_SEG_CLOSEPATH = 4,
};

struct PS_Segment {
    PS_Segment *next;
    float x, y; // start point, device space
    int32_t kind;
    union {
        struct {
            float Xa, Ya;
            float R1, R2, R3, R4;
            float P1, P2;
            uint8_t O;
        } arc;
        struct {
            float ex, ey;
            double x0, dx, y0, dy;
        } line; // also closepath
        struct {
            float x1, y1, x2, y2, x3, y3;
            double X[4], Y[4];
            double ax[4], ay[4];
        } curve;
    };
};

struct PS_Subpath {
    PS_Subpath *next;
    uint8_t flag;
    uint8_t spare;
    float width;
    PS_Segment *segments;
};

struct PS_GState {
    float CTM[9];
    float inverseCTM[9];
    float red, green, blue;
    float gray;
    float screenFrequency[4];
    float screenAngle[4];
    PS_Item *procedures[4];
    uint8_t fontCodeFlag;
    int32_t reserved[2];
    float ux, uy;
    float dx0, dy0;
    uint8_t hasCurrentPoint;
    PS_Subpath *path;
    PS_Subpath *currentSubpath;
    PS_Segment *lastSegment;
    PS_Subpath *clipPath;
    PS_Item *currentFont;
    float lineWidth;
    int32_t lineCap;
    int32_t lineJoin;
    float flatness;
    float miterLimit;
    float dashOffset;
    PS_Item *dashArray;
    PS_Item *reservedItem;
    // The side bearing x and advance width of the last hsbw or sbw of a Type 1 glyph (fonts
    // give them as quotients, 8125 9 div; the width is rounded to whole units).
    float sideBearingX;
    float advanceWidth;
    // Set by a change of the CTM: inverseCTM, ux and uy are not yet derived from it.
    uint8_t ctmPending;
};

// The matrix operators change the CTM alone and leave its inverse and the user-space current
// point to be derived once something else may look at them: when the state is taken with
// PS_Current_GState or copied, and when a run ends. They are derived from the CTM and the
// device-space current point of that moment, which are those of the last change.
void PS_Settle_CTM_Now(PS_GState *gs);
inline void PS_Settle_CTM(PS_GState *gs)
{
    if (gs && gs->ctmPending)
        PS_Settle_CTM_Now(gs);
}

PS_Subpath *PS_New_Subpath(PS_Environment *env, PS_Subpath **chain);
PS_Segment *PS_Add_Moveto_Segment(PS_Environment *env, PS_Segment **chain, float x, float y);
PS_Segment *PS_Add_Line_Segment(PS_Environment *env, PS_Segment **chain, float x0, float y0, float x1, float y1);
PS_Segment *PS_Add_Closepath_Segment(PS_Environment *env, PS_Segment **chain, float x0, float y0, float x1,
                                     float y1);
PS_Segment *PS_Add_Curve_Segment(PS_Environment *env, PS_Segment **chain, float x0, float y0, float x1, float y1,
                                 float x2, float y2, float x3, float y3);
PS_Segment *PS_Add_Arc_Segment(PS_Environment *env, PS_Segment **chain, float sx, float sy, float Xa, float Ya,
                               float R1, float R2, float R3, float R4, float P1, float P2, uint8_t O);
void PS_Free_Segment(PS_Environment *env, PS_Segment **segment);
void PS_Free_Segment_List(PS_Environment *env, PS_Segment **chain);
// Frees one subpath record, not its segments.
void PS_Free_Subpath(PS_Environment *env, PS_Subpath **subpath);
void PS_Free_Path(PS_Environment *env, PS_Subpath **chain);
void PS_Clear_Current_Path(PS_Environment *env);
// The path steps of the painting operators, in user coordinates through the CTM: a move starts a
// subpath; a line or curve needs one (after a move) and moves the current point. Null, or VMerror.
PS_Item *PS_Path_Moveto(PS_Environment *env, PS_GState *gs, float x, float y);
PS_Item *PS_Path_Lineto(PS_Environment *env, PS_GState *gs, float x, float y);
PS_Item *PS_Path_Curveto(PS_Environment *env, PS_GState *gs, const float *u);

PS_Item *PS_Create_GState_Item(PS_Environment *env);
void PS_Init_GState(PS_Environment *env, PS_GState *state);
// Frees the paths of a state and releases its items, then the state.
void PS_Free_GState(PS_Environment *env, PS_GState **state);

void PS_MTH_Transform_Point(float *x, float *y, const float *m);
void PS_MTH_Transform_Delta(float *x, float *y, const float *m);

PS_Item *PS_Newpath(PS_Environment *env);
PS_Item *PS_Function_currentpoint(PS_Environment *env);
PS_Item *PS_Function_moveto(PS_Environment *env);
PS_Item *PS_Function_rmoveto(PS_Environment *env);
PS_Item *PS_Function_lineto(PS_Environment *env);
PS_Item *PS_Function_rlineto(PS_Environment *env);
PS_Item *PS_Function_curveto(PS_Environment *env);
PS_Item *PS_Function_rcurveto(PS_Environment *env);
PS_Item *PS_Function_arc(PS_Environment *env);
PS_Item *PS_Function_arcn(PS_Environment *env);
PS_Item *PS_Function_arcto(PS_Environment *env);
PS_Item *PS_Function_closepath(PS_Environment *env);

// The tangent geometry of arcto, in user space. Returns 0, 1 when the legs are parallel (both
// tangent points are p1, no arc), -1 for a zero-length leg.
struct PS_Arcto_Result {
    double t1x, t1y, t2x, t2y, cx, cy;
    double angle1, angle2;
    uint8_t orientation;
};
int PS_Arcto_Geometry(double x0, double y0, double x1, double y1, double x2, double y2, double r,
                      PS_Arcto_Result *out);

constexpr double PS_PI = 3.141592654;
