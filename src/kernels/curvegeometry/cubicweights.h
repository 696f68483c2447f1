#pragma once

// The weights of a cubic's four points at t = step / N (step 1..N), made once
// by the evaluation's own expressions, so that a product with a weight is
// the product the evaluation makes: (1-t)^3, 3(1-t)^2 t, 3(1-t) t^2, t^3,
// each multiplied from the left.
template <int N> struct CubicWeights {
    float k[N + 1][4];
    CubicWeights()
    {
        for (int step = 1; step <= N; ++step) {
            const float t = step / float(N), s = 1 - t;
            k[step][0] = s * s * s;
            k[step][1] = 3 * s * s * t;
            k[step][2] = 3 * s * t * t;
            k[step][3] = t * t * t;
        }
    }
};
