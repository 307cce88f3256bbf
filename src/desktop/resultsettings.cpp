#include "resultsettings.h"

#include <QSettings>

#include <memory>

// The one place the platforms differ in settings.
#ifdef Q_OS_WIN // Group Policy's values for the machine, in the 64-bit view whatever the program's build
static QSettings *OpenAdministratorSettings()
{
    return new QSettings(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\history-quiz"),
                         QSettings::Registry64Format);
}
static const QString FolderKey = QStringLiteral("ResultsFolder");
static const QString AskNameKey = QStringLiteral("AskName");
#else // a fixed system file, not found through XDG_CONFIG_DIRS, which a student can set
static QSettings *OpenAdministratorSettings()
{
    return new QSettings(QStringLiteral("/etc/xdg/history-quiz/history-quiz.conf"), QSettings::IniFormat);
}
static const QString FolderKey = QStringLiteral("results/folder");
static const QString AskNameKey = QStringLiteral("results/askName");
#endif

ResultSettings AdministratorResultSettings()
{
    const std::unique_ptr<QSettings> settings(OpenAdministratorSettings());
    return ReadResultSettings(*settings);
}

ResultSettings ReadResultSettings(const QSettings &settings)
{
    ResultSettings results;
    results.folder = settings.value(FolderKey).toString().trimmed();
    // REG_DWORD 1 on Windows, "true" in the file; the name alone without a folder means nothing.
    results.askName = !results.folder.isEmpty() && settings.value(AskNameKey).toBool();
    return results;
}
