#include "forms.h"

#include "Unit3.h"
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

bool QuizForms::Start(const ResultSettings &results) const
{
    Form1->Results = results;
    if (results.askName) {
        Form1->StudentName = TForm3::Ask();
        // Closed without a name: the program ends, as the question window's close box ends it.
        if (Form1->StudentName.isEmpty())
            return false;
    }
    Form1->show();
    return true;
}
