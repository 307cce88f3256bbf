#include "recordfile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// The one place the platforms differ in writing the record: the user's name
// from the system, not from the environment; the file's data on the disk or
// server before its rename; a rename that never replaces a file.
#ifdef Q_OS_WIN
QString SystemUserName()
{
    wchar_t name[257];
    DWORD size = 257;
    return GetUserNameW(name, &size) ? QString::fromWCharArray(name) : QString();
}

bool Synced(QFile &file)
{
    return _commit(file.handle()) == 0;
}

bool RenameWithoutReplacing(const QString &from, const QString &to)
{
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_WRITE_THROUGH);
}
#else
QString SystemUserName()
{
    const passwd *user = getpwuid(geteuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(geteuid());
}

bool Synced(QFile &file)
{
    return fsync(file.handle()) == 0;
}

// A file system that cannot rename without replacing (EINVAL) still makes a
// second link to the file without replacing one.
bool RenameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (link(source.constData(), target.constData()) != 0)
        return false;
    unlink(source.constData()); // a leftover temporary name is never taken for a record
    return true;
}
#endif

} // namespace

QString ComputerName()
{
    return QSysInfo::machineHostName();
}

QString UserName()
{
    return SystemUserName();
}

TStamp StampOf(const QDateTime &local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

bool SaveRunRecord(const QString &folder, const QString &name)
{
    return SaveRecord(folder, RecordOfRun(StampOf(QDateTime::currentDateTime()), ComputerName().toStdString(),
                                          UserName().toStdString(), name.toStdString()));
}

bool SaveRecord(const QString &folder, const TRecord &record)
{
    const QString random = QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    const QString fileName = QString::fromStdString(
        RecordFileName(record.when, record.computer, record.user, random.toStdString()));
    const QDir dir(folder);
    const QString target = dir.filePath(fileName);
    const QString temporary = dir.filePath(QString::fromStdString(TemporaryFileName(fileName.toStdString())));
    const std::string text = RecordFile(record);

    QFile file(temporary);
    // A new file only: nothing in the folder is read, listed or replaced.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return false; // created nothing
    const bool written = file.write(text.data(), qint64(text.size())) == qint64(text.size()) && Synced(file);
    file.close();
    // A network share may report a failed write only as the file closes.
    if (written && file.error() == QFileDevice::NoError && RenameWithoutReplacing(temporary, target))
        return true;
    QFile::remove(temporary);
    return false;
}
