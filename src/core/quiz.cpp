#include "quiz.h"

#include "bank.h"

#include <cmath>

namespace {

bool Missed(const TAns &ans)
{
    return ans.Right && !ans.Chosen;
}

} // namespace

NumberedArray<TBilet, QuestionCount> Bilets;
std::uint16_t CurQuestion = 0;

void LoadBank()
{
    CurQuestion = 1;
    for (std::uint16_t n = 1; n <= QuestionCount; ++n) {
        const BankRow &row = BankRows.at(n - 1);
        TBilet &bilet = Bilets[n];
        bilet.AnsCount = row.count;
        bilet.Question = row.question;
        for (std::uint8_t k = 1; k <= row.count; ++k)
            bilet.Answers[k].Text = row.options.at(k - 1);
        for (std::uint8_t k : row.right)
            if (k != 0)
                bilet.Answers[k].Right = true;
    }
}

bool AcceptAnswer(const TTicks &ticks)
{
    bool any = false;
    for (bool tick : ticks)
        any = any || tick;
    if (!any)
        return false;
    TBilet &bilet = Bilets[CurQuestion];
    for (std::uint8_t k = 1; k <= MaxAnswers; ++k)
        bilet.Answers[k].Chosen = ticks[k - 1];
    ++CurQuestion;
    return true;
}

TScore CountScore()
{
    TScore score;
    for (std::uint16_t n = 1; n <= QuestionCount; ++n) {
        const TBilet &bilet = Bilets[n];
        for (std::uint8_t k = 1; k <= bilet.AnsCount; ++k) {
            const TAns &ans = bilet.Answers[k];
            if (ans.Right)
                ++score.total;
            if (ans.Right && ans.Chosen)
                ++score.got;
        }
    }
    return score;
}

std::uint16_t ScorePercent(std::uint16_t got, std::uint16_t total)
{
    // The default floating-point rounding mode rounds ties to even.
    const double percent = total == 0 ? 0.0 : std::nearbyint(100.0 * got / total);
    return static_cast<std::uint16_t>(static_cast<long>(percent));
}

std::string ScoreText(std::uint16_t got, std::uint16_t total)
{
    return "Правильных ответов: " + std::to_string(got) + '\r' + std::to_string(ScorePercent(got, total)) + '%';
}

std::vector<std::string> MissedLines(std::uint16_t N)
{
    std::vector<std::string> lines;
    for (std::uint16_t i = 1; i <= N; ++i) {
        const TBilet &bilet = Bilets[i];
        for (std::uint8_t k = 1; k <= bilet.AnsCount; ++k)
            if (Missed(bilet.Answers[k]))
                lines.push_back("№" + std::to_string(i) + ' ' + bilet.Question);
    }
    return lines;
}

bool AnsweredRight(std::uint16_t n)
{
    const TBilet &bilet = Bilets[n];
    for (std::uint8_t k = 1; k <= bilet.AnsCount; ++k)
        if (Missed(bilet.Answers[k]))
            return false;
    return true;
}
