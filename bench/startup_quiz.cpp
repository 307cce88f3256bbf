// The quiz's own main() plus the measuring hook: stops at the first paint of
// the question group titled with question 1.
#include "firstframe.h"

#include "Main.h"
#include "Unit2.h"
#include "appearance.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    const long long launchNs = bench::takeLaunchStamp(argc, argv);
    QApplication app(argc, argv);
    app.setWindowIcon(QuizIcon());
    const auto form1 = std::make_unique<TForm1>();
    Form1 = form1.get();
    const auto form2 = std::make_unique<TForm2>();
    Form2 = form2.get();
    Form1->show();
    bench::FirstFrame probe(launchNs, Form1->GroupBox1,
                            [] { return Form1->GroupBox1->title() == QStringLiteral("Вопрос №1"); });
    return app.exec();
}
