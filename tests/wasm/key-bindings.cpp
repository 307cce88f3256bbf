// The test's own binding, in a module of its own beside the page's bindings:
// every question's right marks, which the page's bindings give only for
// questions answered, so the bank can be compared whole with the native one.

#include "quiz.h"

#include <emscripten/emscripten.h>

// Bit k-1 set for option k right; -1 outside 1..50.
extern "C" EMSCRIPTEN_KEEPALIVE int hq_right_marks(unsigned n)
{
    if (n < Bilets.first() || n > Bilets.last())
        return -1;
    const TBilet &bilet = Bilets[n];
    int bits = 0;
    for (std::uint8_t k = 1; k <= bilet.AnsCount; ++k)
        if (bilet.Answers[k].Right)
            bits |= 1 << (k - 1);
    return bits;
}
