/*
 * Wraps one stemengine2 run: it allocates the tables, fills them through the set-up, runs the
 * engine and copies the stems to the caller's arrays. The first failure sets the status and skips
 * the later steps, but control still reaches the message and the release of the tables at the end.
 * Round-stem pairs bypass the copy-out: the engine appends them straight to the caller's record,
 * so some may be there even when the status is not 0.
 */
#include "ahstems.h"

#include "stemrecog.h"

#include <cstdio>

void autohint_stemsetup(StemPointTable *pt, StemWorkTable1 *w1, StemWorkTable2 *w2, StemWorkTable3 *w3,
                        StemList *list, StemParams *params, const int *n, const int16_t *types, const float *x,
                        const float *y, const int *firstWords, const int *secondWords, int nwords,
                        const AutohintParams *autohint, const float *unit)
{
    stemsetup(pt, w1, w2, w3, list, params, *n, types, x, y, firstWords, secondWords, nwords, *unit);
    // Has to follow stemsetup, which fills the same records; the tolerance is kept in two places
    // that must agree.
    params->axisTolerance = double(autohint->stemTolerance);
    w1->constants[6] = params->axisTolerance;
    params->stemLength = double(autohint->stemLength);
}

void lgestem1(const int16_t *mode, const int *n, const int *firstWords, const int *secondWords,
              const int16_t *types, const float *x, const float *y, int16_t *stemCount, float *coords,
              float *widths, int *kinds, int *points, const int16_t *limit, int16_t *status, const float *unit,
              const AutohintParams *autohint, CurveStemPairs *pairs)
{
    *status = 0;
    // A negative count runs as 0, and the clamped value is used from here on.
    const int count = *n < 0 ? 0 : *n;
    StemPointTable t{};
    StemWorkTable1 w1{};
    StemWorkTable2 w2{};
    StemWorkTable3 w3{};
    StemList list{};
    StemScratch scratch{};
    StemParams params{};
    stemscratch_init(&scratch);
    // Each allocation runs only if those before it succeeded. All records start zeroed, since the
    // releases at the end run over every one of them, allocated or not.
    int16_t s = stempoints_alloc(&t, count);
    if (!s)
        s = stemtab1_alloc(&w1, count);
    if (!s)
        s = stemtab2_alloc(&w2, count);
    if (!s)
        s = stemlist_alloc(&list, count);
    if (!s)
        s = stemtab3_alloc(&w3, count);
    if (s)
        *status = 1;
    else if (stemscratch_alloc(&scratch, count))
        *status = 2;

    if (!*status) {
        // One contour word of each kind per contour start.
        int contours = 0;
        // Type 12 opens a contour, so this count is also the number of entries read from each word
        // array.
        for (int i = 0; i < count; ++i)
            contours += types[i] == 12;
        autohint_stemsetup(&t, &w1, &w2, &w3, &list, &params, &count, types, x, y, firstWords, secondWords,
                           contours, autohint, unit);
        const float four[4] = {0, 0, 0, 0};
        const int zero = 0;
        if (stemengine2(mode, &t, &w2, &w1, &w3, &list, &params, &scratch, four, &zero, pairs) != 0)
            *status = 5;
    }
    // The caller's arrays hold eight times the limit.
    if (!*status && list.stemCount > 8 * int(*limit))
        *status = 6;
    if (!*status) {
        // The front's copy-out; its point pairs of curve stems are not wanted
        // here (room 0), the engine's round-stem pairs stand for them.
        int none = 0, dummy[1][2] = {{0, 0}};
        *status = stemrecog_output(&list, *limit, count, x, y, stemCount, coords, widths, kinds, points, &none,
                                   dummy, &none, dummy, 0);
    }
    // Another nonzero status from the copy-out prints nothing but still reaches the caller.
    const char *text = *status == 1 || *status == 2 ? " error allocating memory ! "
                       : *status == 5                ? " error during stem rcognition ! "
                       : *status == 6                ? " stem rcognition overflow ! "
                                                     : nullptr;
    if (text) {
        std::printf("%s\n", text);
        std::fflush(stdout);
    }
    stempoints_free(&t);
    stemtab1_free(&w1);
    stemtab2_free(&w2);
    stemlist_free(&list);
    stemtab3_free(&w3);
    stemscratch_free(&scratch);
}
