// The program's own writing of a record, without its windows, for the tests
// of the folder that need many processes, another user or a mount of their own.
//   record-writer FOLDER NAME [READY GO]  finishes a run (options 1 and 3 on every
//       question) as the student NAME and saves its record: exit 0 if saved, 3
//       if not. With READY and GO it first creates READY, then waits for GO.
//   record-writer --check FOLDER          prints each record's file and name,
//       or "unreadable: reason", one a line.
#include "record.h"
#include "recordfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == "--check") {
        const QDir folder(args[1]);
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            QFile file(folder.filePath(name));
            if (!IsRecordFileName(name.toStdString()) || !file.open(QIODevice::ReadOnly)) {
                std::printf("%s not a record\n", qPrintable(name));
                continue;
            }
            const TParsedRecord parsed = ParseRecord(file.readAll().toStdString());
            std::printf("%s %s\n", qPrintable(name),
                        parsed.ok ? parsed.record.name.c_str() : ("unreadable: " + parsed.error).c_str());
        }
        return 0;
    }
    if (args.size() != 2 && args.size() != 4)
        return 2;
    if (args.size() == 4) {
        QFile ready(args[2]);
        if (!ready.open(QIODevice::WriteOnly))
            return 2;
        ready.close();
        while (!QFile::exists(args[3]))
            QThread::usleep(500);
    }
    LoadBank();
    while (CurQuestion <= QuestionCount)
        AcceptAnswer({true, false, true, false, false});
    return SaveRunRecord(args[0], args[1]) ? 0 : 3;
}
