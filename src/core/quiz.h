#pragma once
// The quiz content and rules: the question bank, the current question, the
// acceptance rule, the score and the missed-question list. No window here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A fixed array numbered First..First+N-1, as the quiz numbers questions
// (1 to 50) and options (1 to 5). A number outside the range is a programming
// error and throws instead of touching memory outside the array.
template <typename T, std::size_t N, std::size_t First = 1>
class NumberedArray {
public:
    T &operator[](std::size_t n) { return items_.at(slot(n)); }
    const T &operator[](std::size_t n) const { return items_.at(slot(n)); }
    static constexpr std::size_t first() { return First; }
    static constexpr std::size_t last() { return First + N - 1; }

private:
    static std::size_t slot(std::size_t n)
    {
        if (n < First || n > last())
            throw std::out_of_range("number " + std::to_string(n) + " outside "
                                    + std::to_string(First) + ".." + std::to_string(last()));
        return n - First;
    }
    std::array<T, N> items_{};
};

struct TAns {
    bool Right = false;
    bool Chosen = false;
    std::string Text;
};

struct TBilet {
    std::uint8_t AnsCount = 0;
    NumberedArray<TAns, 5> Answers;
    std::string Question;
};

constexpr std::uint16_t QuestionCount = 50;
constexpr std::uint8_t MaxAnswers = 5;

extern NumberedArray<TBilet, QuestionCount> Bilets;
// 0 before the first LoadBank, 1..50 while the quiz runs, 51 once it is over.
extern std::uint16_t CurQuestion;

// Check-box states 1 to 5, in order.
using TTicks = std::array<bool, MaxAnswers>;

struct TScore {
    std::uint16_t total = 0;
    std::uint16_t got = 0;
};

void LoadBank();
bool AcceptAnswer(const TTicks &ticks);
TScore CountScore();
// The percent as the score box shows it: the score's one rounding, which the
// teacher's record shows too.
std::uint16_t ScorePercent(std::uint16_t got, std::uint16_t total);
std::string ScoreText(std::uint16_t got, std::uint16_t total);
std::vector<std::string> MissedLines(std::uint16_t N);
// Whether question n was answered right: none of its right options left
// unticked, the rule that keeps it off the missed list.
bool AnsweredRight(std::uint16_t n);
