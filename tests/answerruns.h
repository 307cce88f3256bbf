#pragma once
// Whole runs of known answers through the acceptance rule, for the logic's
// tests: a strategy says which boxes a run ticks.
#include "quiz.h"

#include <QtTest>

#include <functional>

// (question, option) -> ticked.
using Strategy = std::function<bool(int, int)>;
Q_DECLARE_METATYPE(Strategy)

inline bool right(int n, int k) { return Bilets[n].Answers[k].Right; }
inline bool shown(int n, int k) { return k <= Bilets[n].AnsCount; }
inline bool firstWrong(int n, int k)
{
    for (int w = 1; w <= Bilets[n].AnsCount; ++w)
        if (!right(n, w))
            return k == w;
    return false;
}

// Answers all fifty questions through the acceptance rule.
inline void answerAll(const Strategy &tick)
{
    Bilets = {};
    LoadBank();
    while (CurQuestion <= 50) {
        TTicks ticks{};
        for (int k = 1; k <= 5; ++k)
            ticks[k - 1] = shown(CurQuestion, k) && tick(CurQuestion, k);
        QVERIFY2(AcceptAnswer(ticks), "a strategy must tick something on every question");
    }
}
