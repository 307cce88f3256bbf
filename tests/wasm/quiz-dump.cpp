// The native core's answers, as JSON, for the WebAssembly test to compare:
//   quiz-dump bank          every question of a freshly loaded bank
//   quiz-dump run T1 T2...  a run from a fresh start: each Tk is five ticks
//                           ("10100" ticks options 1 and 3), given to
//                           AcceptAnswer in turn; prints what each returned,
//                           CurQuestion after each, the score text and its
//                           counts, each answered question's ticks, right
//                           options and verdict, and the missed lines.
// One process a run, as each student gets a freshly started program.

#include "quiz.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Json(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string Json(bool value)
{
    return value ? "true" : "false";
}

template <typename T>
std::string JsonList(const std::vector<T> &items)
{
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        out.append(i ? "," : "").append(Json(items[i]));
    return out + "]";
}

std::string JsonNumbers(const std::vector<unsigned> &items)
{
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        out.append(i ? "," : "").append(std::to_string(items[i]));
    return out + "]";
}

int DumpBank()
{
    LoadBank();
    std::cout << "[";
    for (std::uint16_t n = 1; n <= QuestionCount; ++n) {
        const TBilet &bilet = Bilets[n];
        std::vector<std::string> options;
        std::vector<bool> right;
        for (std::uint8_t k = 1; k <= bilet.AnsCount; ++k) {
            options.push_back(bilet.Answers[k].Text);
            right.push_back(bilet.Answers[k].Right);
        }
        std::cout << (n > 1 ? ",\n" : "") << "{\"text\":" << Json(bilet.Question)
                  << ",\"count\":" << unsigned(bilet.AnsCount) << ",\"options\":" << JsonList(options)
                  << ",\"right\":" << JsonList(right) << "}";
    }
    std::cout << "]\n";
    return 0;
}

int DumpRun(const std::vector<std::string> &answers)
{
    LoadBank();
    std::vector<bool> accepted;
    std::vector<unsigned> current;
    for (const std::string &answer : answers) {
        if (answer.size() != MaxAnswers || answer.find_first_not_of("01") != std::string::npos) {
            std::cerr << "quiz-dump: bad ticks " << answer << '\n';
            return 2;
        }
        TTicks ticks{};
        for (std::size_t k = 0; k < ticks.size(); ++k)
            ticks[k] = answer[k] == '1';
        accepted.push_back(AcceptAnswer(ticks));
        current.push_back(CurQuestion);
    }
    const TScore score = CountScore();
    // Each answered question: the options ticked, the right ones, the verdict.
    std::string answered = "[";
    for (std::uint16_t n = 1; n < CurQuestion && n <= QuestionCount; ++n) {
        const TBilet &bilet = Bilets[n];
        std::vector<unsigned> ticked;
        std::vector<unsigned> right;
        for (std::uint8_t k = 1; k <= bilet.AnsCount; ++k) {
            if (bilet.Answers[k].Chosen)
                ticked.push_back(k);
            if (bilet.Answers[k].Right)
                right.push_back(k);
        }
        answered.append(n > 1 ? "," : "")
            .append("{\"ticked\":" + JsonNumbers(ticked) + ",\"right\":" + JsonNumbers(right)
                    + ",\"correct\":" + Json(AnsweredRight(n)) + "}");
    }
    answered += "]";
    std::cout << "{\"accepted\":" << JsonList(accepted) << ",\"current\":" << JsonNumbers(current)
              << ",\"score\":" << Json(ScoreText(score.got, score.total))
              << ",\"counts\":{\"got\":" << score.got << ",\"total\":" << score.total << "}"
              << ",\"answered\":" << answered
              << ",\"missed\":" << JsonList(MissedLines(QuestionCount)) << "}\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "bank")
        return DumpBank();
    if (!args.empty() && args[0] == "run")
        return DumpRun({args.begin() + 1, args.end()});
    std::cerr << "usage: quiz-dump bank | quiz-dump run TICKS...\n";
    return 2;
}
