#include "appearance.h"
#include "forms.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setWindowIcon(QuizIcon());
    const QuizForms forms;
    Form1->show();
    return app.exec();
}
