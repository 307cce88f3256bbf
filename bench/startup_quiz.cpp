// The quiz's own main() plus the measuring hook: stops at the first paint of
// the question group titled with question 1.
#include "firstframe.h"

#include "appearance.h"
#include "forms.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const long long launchNs = bench::takeLaunchStamp(argc, argv);
    QApplication app(argc, argv);
    app.setWindowIcon(QuizIcon());
    const QuizForms forms;
    Form1->show();
    bench::FirstFrame probe(launchNs, Form1->GroupBox1,
                            [] { return Form1->GroupBox1->title() == QStringLiteral("Вопрос №1"); });
    return app.exec();
}
