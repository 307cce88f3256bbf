// The floor for a window that shows text: a plain Qt window with the same
// kinds of text as the question window, in its font (a one-item menu bar, a
// read-only text field with question 1, a titled group of three check boxes,
// a button), built in code, with no .ui and no bank, plus the same measuring
// hook. Every Qt program that draws text pays for fontconfig and the font
// database; this one pays that and little else.
#include "firstframe.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

int main(int argc, char *argv[])
{
    const long long launchNs = bench::takeLaunchStamp(argc, argv);
    QApplication app(argc, argv);
    // The face and size the quiz's windows end up with: the system's default
    // face costs a different font lookup, which would be measured as the quiz's.
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Тестирование по дисциплине \"История\" №1"));
    window.menuBar()->addAction(QStringLiteral("&Выход"));
    auto *client = new QWidget;
    window.setCentralWidget(client);

    auto *text = new QPlainTextEdit(client);
    text->setGeometry(0, 0, 481, 161);
    text->setReadOnly(true);
    text->setPlainText(QStringLiteral("К какой языковой семье принадлежали предки древних славян?"));

    auto *group = new QGroupBox(QStringLiteral("Вопрос №1"), client);
    group->setGeometry(0, 160, 481, 137);
    int y = 24;
    for (const QString &option : {QStringLiteral("индоевропейской"), QStringLiteral("угро-финской"),
                                  QStringLiteral("иберийско-кавказской")}) {
        auto *box = new QCheckBox(option, group);
        box->setGeometry(8, y, 300, 17);
        y += 24;
    }

    auto *button = new QPushButton(QStringLiteral("Принять ответ"), client);
    button->setGeometry(5, 304, 84, 25);

    window.resize(501, 387);
    window.show();
    bench::FirstFrame probe(launchNs, group, [] { return true; });
    return app.exec();
}
