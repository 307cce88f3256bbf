#include "Main.h"
#include "Unit2.h"
#include "appearance.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setWindowIcon(QuizIcon());
    const auto form1 = std::make_unique<TForm1>();
    Form1 = form1.get();
    const auto form2 = std::make_unique<TForm2>();
    Form2 = form2.get();
    Form1->show();
    return app.exec();
}
