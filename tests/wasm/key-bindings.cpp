// The test's own binding, in a module of its own beside the page's bindings:
// every question's right marks, which the page's bindings give only for
// questions answered, so the bank can be compared whole with the native one.

#include "quiz.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

using emscripten::val;

namespace {

val RightMarks(unsigned n)
{
    val right = val::array();
    const TBilet &bilet = Bilets[n];
    for (std::uint8_t k = 1; k <= bilet.AnsCount; ++k)
        right.call<void>("push", val(bilet.Answers[k].Right));
    return right;
}

} // namespace

EMSCRIPTEN_BINDINGS(quiz_key)
{
    emscripten::function("RightMarks", &RightMarks);
}
