// The quiz rules alone, without windows.
#include "quiz.h"

#include <benchmark/benchmark.h>

namespace {

// Every question answered with option 1, as the window benchmark does.
void answerAll()
{
    CurQuestion = 1;
    const TTicks ticks{true, false, false, false, false};
    for (int q = 1; q <= QuestionCount; ++q)
        benchmark::DoNotOptimize(AcceptAnswer(ticks));
}

void BM_LoadBank(benchmark::State &state)
{
    for (auto _ : state) {
        LoadBank();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoadBank);

void BM_AcceptAnswer50(benchmark::State &state)
{
    LoadBank();
    for (auto _ : state) {
        answerAll();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AcceptAnswer50);

void BM_CountScore(benchmark::State &state)
{
    LoadBank();
    answerAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(CountScore());
}
BENCHMARK(BM_CountScore);

void BM_MissedLines50(benchmark::State &state)
{
    LoadBank();
    answerAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(MissedLines(QuestionCount));
}
BENCHMARK(BM_MissedLines50);

} // namespace

BENCHMARK_MAIN();
