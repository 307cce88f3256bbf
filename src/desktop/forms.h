#pragma once
// The program's two windows, created as it starts: the question window first,
// then the results window, hidden. Both are reached through Form1 and Form2
// while this lives.

#include "Main.h"
#include "Unit2.h"
#include "resultsettings.h"

#include <memory>

class QuizForms {
public:
    QuizForms();
    ~QuizForms();
    QuizForms(const QuizForms &) = delete;
    QuizForms &operator=(const QuizForms &) = delete;

    // Shows the question window, first asking the student's name where the
    // settings ask it; false, nothing shown, if the name window was closed.
    bool Start(const ResultSettings &results) const;

private:
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm2> form2_;
};
