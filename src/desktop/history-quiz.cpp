#include "appearance.h"
#include "forms.h"
#include "resultsettings.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setWindowIcon(QuizIcon());
    app.setDesktopFileName(QStringLiteral(HQ_APP_ID)); // ties the windows to the menu entry
    const QuizForms forms;
    if (!forms.Start(AdministratorResultSettings()))
        return 0;
    return app.exec();
}
