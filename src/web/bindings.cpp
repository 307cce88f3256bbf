// The quiz core as the page sees it: the same operations under the same
// names, with JavaScript values in and out. No rule of the quiz lives here.

#include "quiz.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

using emscripten::val;

namespace {

// A page cannot end its program: where the desktop program would end, the page
// loads the bank again, and a fresh program's bank has no option chosen.
// LoadBank leaves Chosen as it finds it, so the bank is cleared first.
void StartRun()
{
    Bilets = NumberedArray<TBilet, QuestionCount>{};
    LoadBank();
}

std::uint16_t Current()
{
    return CurQuestion;
}

// Question n as { text, count, options: [text...] }, its options 1..count at
// indices 0..count-1; null outside 1..50. No right marks: the page's scripts
// are within a student's reach (the browser's console).
val Question(unsigned n)
{
    if (n < Bilets.first() || n > Bilets.last())
        return val::null();
    const TBilet &bilet = Bilets[n];
    val options = val::array();
    for (std::uint8_t k = 1; k <= bilet.AnsCount; ++k)
        options.call<void>("push", val(bilet.Answers[k].Text));
    val question = val::object();
    question.set("text", val(bilet.Question));
    question.set("count", val(bilet.AnsCount));
    question.set("options", options);
    return question;
}

// An answered question n as { ticked: [k...], right: [k...], correct }, the
// option numbers ticked and right and the core's verdict; null for a question
// not answered yet in this run, so its key stays out of reach.
val Answered(unsigned n)
{
    if (n < Bilets.first() || n >= CurQuestion)
        return val::null();
    const TBilet &bilet = Bilets[n];
    val ticked = val::array();
    val right = val::array();
    for (std::uint8_t k = 1; k <= bilet.AnsCount; ++k) {
        if (bilet.Answers[k].Chosen)
            ticked.call<void>("push", val(k));
        if (bilet.Answers[k].Right)
            right.call<void>("push", val(k));
    }
    val answer = val::object();
    answer.set("ticked", ticked);
    answer.set("right", right);
    answer.set("correct", val(AnsweredRight(static_cast<std::uint16_t>(n))));
    return answer;
}

// ticks: the five check boxes' states, in order.
bool Accept(const val &ticks)
{
    if (CurQuestion < Bilets.first() || CurQuestion > Bilets.last())
        return false;
    TTicks states{};
    for (std::size_t k = 0; k < states.size(); ++k)
        states[k] = ticks[k].as<bool>();
    return AcceptAnswer(states);
}

// The score's counts: right options ticked, right options in all.
val Counts()
{
    const TScore score = CountScore();
    val counts = val::object();
    counts.set("got", val(score.got));
    counts.set("total", val(score.total));
    return counts;
}

std::string Score()
{
    const TScore score = CountScore();
    return ScoreText(score.got, score.total);
}

val Missed()
{
    val lines = val::array();
    for (const std::string &line : MissedLines(QuestionCount))
        lines.call<void>("push", val(line));
    return lines;
}

} // namespace

EMSCRIPTEN_BINDINGS(quiz)
{
    emscripten::function("LoadBank", &StartRun);
    emscripten::function("CurQuestion", &Current);
    emscripten::function("Question", &Question);
    emscripten::function("AcceptAnswer", &Accept);
    emscripten::function("Answered", &Answered);
    emscripten::function("CountScore", &Counts);
    emscripten::function("ScoreText", &Score);
    emscripten::function("MissedLines", &Missed);
}
