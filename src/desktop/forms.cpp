#include "forms.h"

#include "optionboxaccessible.h"

QuizForms::QuizForms()
{
    // Before the first box: Qt keeps the interface it first gave an object.
    InstallOptionBoxAccessible();
    form1_ = std::make_unique<TForm1>();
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
