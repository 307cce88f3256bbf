// What the native quiz core shows, for the screen reader test of the web page
// to hold Orca's speech against: one line per question, «N<TAB>options<TAB>
// question<TAB>option 1<TAB>...», then the score text (its CR a TAB) after
// answering each question with the ticks named on the command line (one
// argument per question, digits of the ticked options, e.g. "13").
#include "quiz.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    LoadBank();
    for (std::uint16_t n = 1; n <= QuestionCount; ++n) {
        const TBilet &b = Bilets[n];
        std::printf("%u\t%u\t%s", unsigned(n), unsigned(b.AnsCount), b.Question.c_str());
        for (std::uint8_t k = 1; k <= b.AnsCount; ++k)
            std::printf("\t%s", b.Answers[k].Text.c_str());
        std::printf("\n");
    }
    if (argc != 1 + QuestionCount) {
        std::fprintf(stderr, "usage: %s TICKS1 ... TICKS50\n", argv[0]);
        return 2;
    }
    for (int n = 1; n <= QuestionCount; ++n) {
        TTicks ticks{};
        for (const char *c = argv[n]; *c; ++c)
            if (*c >= '1' && *c <= '5')
                ticks[std::size_t(*c - '1')] = true;
        if (!AcceptAnswer(ticks)) {
            std::fprintf(stderr, "answer %d refused\n", n);
            return 1;
        }
    }
    const TScore score = CountScore();
    std::string text = ScoreText(score.got, score.total);
    for (char &c : text)
        if (c == '\r')
            c = '\t';
    std::printf("score\t%s\n", text.c_str());
}
