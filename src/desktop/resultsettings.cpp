#include "resultsettings.h"

#include <QSettings>

#include <memory>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

// The one place the platforms differ in settings.
#ifdef Q_OS_WIN // Group Policy's values for the machine, in the 64-bit view whatever the program's build
// QSettings creates the key it opens wherever it may (an administrator's
// run): opened only when it is there, the program never writes the registry.
static QSettings *OpenAdministratorSettings()
{
    const QString path = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\history-quiz");
    const QString below = path.section(QLatin1Char('\\'), 1);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, reinterpret_cast<const wchar_t *>(below.utf16()), 0,
                      KEY_READ | KEY_WOW64_64KEY, &key)
        != ERROR_SUCCESS)
        return nullptr;
    RegCloseKey(key);
    return new QSettings(path, QSettings::Registry64Format);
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
    return settings ? ReadResultSettings(*settings) : ResultSettings{};
}

ResultSettings ReadResultSettings(const QSettings &settings)
{
    ResultSettings results;
    results.folder = settings.value(FolderKey).toString().trimmed();
    // REG_DWORD 1 on Windows, "true" in the file; the name alone without a folder means nothing.
    results.askName = !results.folder.isEmpty() && settings.value(AskNameKey).toBool();
    return results;
}
