#include "Unit4.h"
#include "appearance.h"
#include "forms.h"
#include "resultsettings.h"

#include <QApplication>
#include <QFileDialog>

#include <optional>

// `--results FOLDER` opens the teacher's window on a results folder instead of
// the quiz; `--results` alone opens the administrator's folder, or asks for one
// where none is set. Anything else on the command line is ignored.
static std::optional<QString> ResultsFolderArgument(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--results"));
    if (at < 1)
        return std::nullopt;
    return at + 1 < arguments.size() ? arguments[at + 1] : QString();
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setWindowIcon(QuizIcon());
    app.setDesktopFileName(QStringLiteral(HQ_APP_ID)); // ties the windows to the menu entry
    if (std::optional<QString> folder = ResultsFolderArgument(QApplication::arguments())) {
        if (folder->isEmpty())
            *folder = AdministratorResultSettings().folder;
        if (folder->isEmpty())
            *folder = QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Папка результатов класса"));
        if (folder->isEmpty())
            return 0; // the teacher chose none
        app.setDesktopFileName(QStringLiteral(HQ_APP_ID ".ClassResults")); // the teacher's own entry
        TForm4 teacher(*folder);
        teacher.show();
        return app.exec();
    }
    const QuizForms forms;
    if (!forms.Start(AdministratorResultSettings()))
        return 0;
    return app.exec();
}
