// The quiz core as the page sees it: plain C functions of numbers and UTF-8
// strings, which core-api.js turns into the page's operations with
// JavaScript values. No rule of the quiz lives here. (Plain exports, not
// embind: its runtime was half of the module the browser reads before the
// first paint.)

#include "quiz.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

bool InBank(unsigned n)
{
    return n >= Bilets.first() && n <= Bilets.last();
}

// What the last call that gives a text built, kept until the next one.
std::string scoreText;
std::vector<std::string> missedLines;
// The answers to take back in, one hq_restore_answer at a time, and whether
// the one restore a page may make has been made.
// (One more than the bank holds stands for too many.)
std::array<TTicks, QuestionCount + 1> restoring{};
std::size_t restoringCount = 0;
bool restoreSpent = false;

// FNV-1a, 32 bits, over the bytes of s and a separator after them.
std::uint32_t Fnv(std::uint32_t hash, const std::string &s)
{
    for (unsigned char c : s)
        hash = (hash ^ c) * 16777619u;
    return (hash ^ 0xffu) * 16777619u;
}

} // namespace

extern "C" {

// A page cannot end its program: where the desktop program would end, the page
// loads the bank again, and a fresh program's bank has no option chosen.
// LoadBank leaves Chosen as it finds it, so the bank is cleared first.
EMSCRIPTEN_KEEPALIVE void hq_start_run()
{
    Bilets = NumberedArray<TBilet, QuestionCount>{};
    LoadBank();
}

EMSCRIPTEN_KEEPALIVE unsigned hq_current()
{
    return CurQuestion;
}

// Question n's number of options, -1 outside 1..50. No right marks: the
// page's scripts are within a student's reach (the browser's console).
EMSCRIPTEN_KEEPALIVE int hq_count(unsigned n)
{
    return InBank(n) ? Bilets[n].AnsCount : -1;
}

EMSCRIPTEN_KEEPALIVE const char *hq_text(unsigned n)
{
    return InBank(n) ? Bilets[n].Question.c_str() : "";
}

// Option k (1..count) of question n.
EMSCRIPTEN_KEEPALIVE const char *hq_option(unsigned n, unsigned k)
{
    return InBank(n) && k >= 1 && k <= Bilets[n].AnsCount ? Bilets[n].Answers[k].Text.c_str() : "";
}

// An answered question n: bit k-1 set for option k ticked, bit 7+k for option
// k right, bit 16 for the core's verdict "right"; -1 for a question not
// answered yet in this run, so its key stays out of reach.
EMSCRIPTEN_KEEPALIVE int hq_answered(unsigned n)
{
    if (n < Bilets.first() || n >= CurQuestion)
        return -1;
    const TBilet &bilet = Bilets[n];
    int bits = AnsweredRight(static_cast<std::uint16_t>(n)) ? 1 << 16 : 0;
    for (std::uint8_t k = 1; k <= bilet.AnsCount; ++k) {
        if (bilet.Answers[k].Chosen)
            bits |= 1 << (k - 1);
        if (bilet.Answers[k].Right)
            bits |= 1 << (7 + k);
    }
    return bits;
}

// ticks: bit k-1 for check box k.
EMSCRIPTEN_KEEPALIVE int hq_accept(unsigned ticks)
{
    if (!InBank(CurQuestion))
        return 0;
    TTicks states{};
    for (std::size_t k = 0; k < states.size(); ++k)
        states[k] = (ticks >> k) & 1;
    return AcceptAnswer(states);
}

// A learning system's attempt taken back in: the masks (bit k-1 for box k)
// of questions 1.. in order, then hq_restore. Once a page only, before its
// first answer, and the page itself makes it (or spends it with no answer),
// so the console cannot restore a whole run to read the key.
EMSCRIPTEN_KEEPALIVE void hq_restore_answer(unsigned ticks)
{
    TTicks states{};
    for (std::size_t k = 0; k < states.size(); ++k)
        states[k] = (ticks >> k) & 1;
    if (!restoreSpent && restoringCount < restoring.size())
        restoring[restoringCount++] = states;
}

EMSCRIPTEN_KEEPALIVE int hq_restore()
{
    const bool ok = !restoreSpent && RestoreAnswers(std::span(restoring).first(restoringCount));
    restoreSpent = true;
    return ok;
}

// The bank's fingerprint: its texts, counts and right marks hashed, so a
// stored attempt is told from one of another version of the bank.
EMSCRIPTEN_KEEPALIVE unsigned hq_bank_print()
{
    std::uint32_t hash = 2166136261u;
    for (std::size_t n = Bilets.first(); n <= Bilets.last(); ++n) {
        const TBilet &bilet = Bilets[n];
        hash = Fnv(hash, bilet.Question);
        for (std::uint8_t k = 1; k <= bilet.AnsCount; ++k)
            hash = Fnv(Fnv(hash, bilet.Answers[k].Right ? "+" : "-"), bilet.Answers[k].Text);
    }
    return hash;
}

// The score's counts: right options ticked (low 16 bits), right options in
// all (high 16 bits).
EMSCRIPTEN_KEEPALIVE unsigned hq_counts()
{
    const TScore score = CountScore();
    return score.got | static_cast<unsigned>(score.total) << 16;
}

EMSCRIPTEN_KEEPALIVE const char *hq_score_text()
{
    const TScore score = CountScore();
    scoreText = ScoreText(score.got, score.total);
    return scoreText.c_str();
}

// The missed list is built by hq_missed_count, its lines read one by one.
EMSCRIPTEN_KEEPALIVE unsigned hq_missed_count()
{
    missedLines = MissedLines(QuestionCount);
    return static_cast<unsigned>(missedLines.size());
}

EMSCRIPTEN_KEEPALIVE const char *hq_missed_line(unsigned i)
{
    return i < missedLines.size() ? missedLines[i].c_str() : "";
}

} // extern "C"
