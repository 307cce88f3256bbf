#include "forms.h"

QuizForms::QuizForms()
    : form1_(std::make_unique<TForm1>())
{
    Form1 = form1_.get();
    form2_ = std::make_unique<TForm2>();
    Form2 = form2_.get();
}

QuizForms::~QuizForms()
{
    form2_.reset();
    form1_.reset();
    Form1 = nullptr;
    Form2 = nullptr;
}
