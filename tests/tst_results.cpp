// The results folder through the real windows: the record written as the
// score is known, what the results window says when it cannot be, and the
// name window before question 1, taken by keys.
#include "quizwindows.h"

#include "Unit3.h"
#include "record.h"
#include "recordfile.h"
#include "resultsettings.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using namespace quiztest;

namespace {

const QString Fault = "Результат НЕ сохранён для учителя: покажите его учителю.";

// Types any text, as a keyboard of its script would.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Runs `action` on the window of type T as soon as it is the modal one.
template <typename T>
void whenModal(std::function<void(T *)> action, int triesLeft = 500)
{
    QTimer::singleShot(10, [=] {
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget()))
            action(window);
        else if (triesLeft > 0)
            whenModal<T>(action, triesLeft - 1);
    });
}

struct Finish {
    QString score;
    QStringList filesWhileOpen; // in the folder while the score box is open
    bool faultShown = false;
};

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Option 1 on every question; `midway` runs after question 25.
Finish answerAll(const QString &folder, const std::function<void()> &midway = {})
{
    Finish seen;
    for (int n = 1; n <= 50; ++n) {
        if (n == 26 && midway)
            midway();
        if (n == 50)
            closeNextMessage(CloseBy::Enter, &seen.score, [&] {
                seen.filesWhileOpen = filesIn(folder);
                const auto *fault = Form2->findChild<QLabel *>("Form2Fault");
                seen.faultShown = fault && fault->isVisible() && fault->text() == Fault;
            });
        Form1->box(1)->setChecked(true);
        QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    }
    return seen;
}

QString longFolder(const QString &base)
{
    // Every name short enough, the record's whole path past the system's limit.
    QString folder = base;
    while (folder.size() < 4040)
        folder += '/' + QString(200, 'd');
    return folder;
}

} // namespace

class TstResults : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Bilets = {};
        CurQuestion = 0;
        forms = std::make_unique<QuizForms>();
    }
    void cleanup()
    {
        forms.reset();
        Bilets = {};
        CurQuestion = 0;
    }
    void recordSaved();
    void notSaved_data();
    void notSaved();
    void settings_data();
    void settings();
    void nameByKeys();
    void nameWindowClosed();

private:
    std::unique_ptr<QuizForms> forms;
};

// The record is in the folder before the score box opens, under a record's
// name, the run's own score and missed list in it, and nothing else there.
void TstResults::recordSaved()
{
    QTemporaryDir folder;
    QVERIFY(forms->Start({folder.path(), false}));
    QTRY_COMPARE(CurQuestion, 1);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const Finish seen = answerAll(folder.path());
    QCOMPARE(seen.score, QString("Правильных ответов: 15\n25%"));
    QCOMPARE(seen.filesWhileOpen.size(), 1);
    const QString name = seen.filesWhileOpen.first();
    QVERIFY2(IsRecordFileName(name.toStdString()), qPrintable(name));
    QVERIFY(!seen.faultShown);
    QVERIFY(!Form2->findChild<QLabel *>("Form2Fault"));

    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const TParsedRecord parsed = ParseRecord(file.readAll().toStdString());
    QVERIFY2(parsed.ok, parsed.error.c_str());
    const TRecord &r = parsed.record;
    QCOMPARE(r.got, 15);
    QCOMPARE(r.total, 60);
    QCOMPARE(r.percent, 25);
    QCOMPARE(r.missed.size(), std::size_t(60 - 15));
    QCOMPARE(QString::fromStdString(r.missed.front()), Form2->Memo1->toPlainText().split('\n').first());
    QCOMPARE(r.ticked[33], std::vector<std::uint8_t>{1});
    QCOMPARE(QString::fromStdString(r.user), UserName());
    QVERIFY(!r.user.empty());
    QCOMPARE(QString::fromStdString(r.computer), QSysInfo::machineHostName());
    QVERIFY(r.name.empty());
    const QDateTime when(QDate(r.when.year, r.when.month, r.when.day), QTime(r.when.hour, r.when.minute, r.when.second));
    QVERIFY(when >= before && when <= QDateTime::currentDateTime());
    QVERIFY(name.startsWith(when.toString("yyyy-MM-dd_HH-mm-ss_")));
}

enum class Folder { Missing, AFile, RemovedMidway, PathTooLong };
Q_DECLARE_METATYPE(Folder)

void TstResults::notSaved_data()
{
    QTest::addColumn<Folder>("folder");
    QTest::addRow("missing") << Folder::Missing;
    QTest::addRow("a_file") << Folder::AFile;
    QTest::addRow("removed_during_the_run") << Folder::RemovedMidway;
#ifndef Q_OS_WIN // Qt for Windows writes past MAX_PATH by itself, and the limit is another
    QTest::addRow("path_too_long") << Folder::PathTooLong;
#endif
}

// The run goes on as always, and the results window says, within its own
// size, that the result did not reach the teacher; nothing is left behind.
void TstResults::notSaved()
{
    QFETCH(Folder, folder);
    QTemporaryDir base;
    QString path = base.filePath("results");
    if (folder == Folder::AFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (folder == Folder::RemovedMidway) {
        QVERIFY(QDir().mkpath(path));
    } else if (folder == Folder::PathTooLong) {
        path = longFolder(path);
        QVERIFY(QDir().mkpath(path));
    }
    QVERIFY(forms->Start({path, false}));
    QTRY_COMPARE(CurQuestion, 1);
    const Finish seen = answerAll(path, [&] {
        if (folder == Folder::RemovedMidway)
            QVERIFY(QDir(path).removeRecursively());
    });
    QCOMPARE(seen.score, QString("Правильных ответов: 15\n25%"));
    QVERIFY(seen.faultShown);
    QCOMPARE(seen.filesWhileOpen, QStringList{});
    QCOMPARE(filesIn(base.path()), folder == Folder::AFile ? QStringList{"results"} : QStringList{});
    if (folder == Folder::PathTooLong)
        QCOMPARE(filesIn(path), QStringList{});
    else if (folder != Folder::AFile)
        QVERIFY(!QFileInfo::exists(path));

    // All of it readable in the window's designed size, the list above it.
    const auto *fault = Form2->findChild<QLabel *>("Form2Fault");
    QCOMPARE(Form2->size(), QSize(403, 257));
    QVERIFY(fault->height() >= fault->heightForWidth(fault->width()));
    QVERIFY(Form2->rect().contains(QRect(fault->mapTo(Form2, QPoint(0, 0)), fault->size())));
    QVERIFY(Form2->Memo1->height() > 3 * Form2->Memo1->fontMetrics().lineSpacing());
    QCOMPARE(Form2->Memo1->toPlainText().split('\n').size(), 60 - 15);
    QCOMPARE(Form2->Memo1->accessibleDescription(), Fault);
    QCOMPARE(Form2->StatusBar1->findChild<QLabel *>()->text(),
             QString("Рекомендуем повторить теорию и пройти тест еще раз"));
}

void TstResults::settings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("askName");
    QTest::addRow("no_file") << QByteArray() << "" << false;
    QTest::addRow("folder_and_name") << QByteArray("[results]\nfolder=/srv/quiz-results\naskName=true\n")
                                     << "/srv/quiz-results" << true;
    QTest::addRow("folder_alone") << QByteArray("[results]\nfolder=/srv/quiz-results\n") << "/srv/quiz-results"
                                  << false;
    QTest::addRow("name_not_asked") << QByteArray("[results]\nfolder=/srv/q\naskName=false\n") << "/srv/q" << false;
    QTest::addRow("name_without_folder") << QByteArray("[results]\naskName=true\n") << "" << false;
    QTest::addRow("cyrillic_folder_with_spaces")
        << QByteArray("[results]\nfolder = /mnt/Результаты класса \naskName = 1\n") << "/mnt/Результаты класса" << true;
    QTest::addRow("another_group") << QByteArray("[General]\nfolder=/srv/q\n") << "" << false;
}

// The administrator's file, as the program reads it on Linux.
void TstResults::settings()
{
#ifdef Q_OS_WIN
    QSKIP("Windows reads the machine's policy in the registry, tested under Wine with the registry");
#endif
    QFETCH(QByteArray, file);
    QFETCH(QString, folder);
    QFETCH(bool, askName);
    QTemporaryDir dir;
    const QString path = dir.filePath("history-quiz.conf");
    if (!file.isNull()) {
        QFile conf(path);
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(file);
    }
    const QSettings settings(path, QSettings::IniFormat);
    const ResultSettings read = ReadResultSettings(settings);
    QCOMPARE(read.folder, folder);
    QCOMPARE(read.askName, askName);
}

// Enter on an empty or blank name is refused with a box, Esc does nothing, the
// name is capped, Tab reaches the button, and the name given, any script, is
// the record's.
void TstResults::nameByKeys()
{
    QTemporaryDir folder;
    QStringList refusals;
    bool escapeKept = false;
    int cappedAt = 0;
    QString accessibleName;
    whenModal<TForm3>([&](TForm3 *form) {
        accessibleName = QAccessible::queryAccessibleInterface(form->Edit1)->text(QAccessible::Name);
        QVERIFY(form->Edit1->hasFocus());
        for (const QString &blank : {QString(), QString("   ")}) {
            QString seen;
            closeNextMessage(CloseBy::Enter, &seen);
            typeText(form->Edit1, blank);
            QTest::keyClick(form->Edit1, Qt::Key_Return);
            refusals << seen;
            QTRY_VERIFY(form->Edit1->hasFocus());
            form->Edit1->clear();
        }
        QTest::keyClick(form->Edit1, Qt::Key_Escape);
        escapeKept = form->isVisible();
        typeText(form->Edit1, QString(100, QChar(0x416)));
        cappedAt = int(form->Edit1->text().size());
        form->Edit1->clear();
        typeText(form->Edit1, "  Ёлкина-Ἀλέξη Анна ");
        QTest::keyClick(form->Edit1, Qt::Key_Tab);
        QVERIFY(form->Button1->hasFocus());
        QTest::keyClick(form->Button1, Qt::Key_Space);
    });
    QVERIFY(forms->Start({folder.path(), true}));
    QCOMPARE(refusals, QStringList({"Фамилия и имя не введены", "Фамилия и имя не введены"}));
    QVERIFY(escapeKept);
    QCOMPARE(cappedAt, TForm3::MaxNameLength);
    QCOMPARE(accessibleName, QString("Фамилия и имя"));
    QCOMPARE(Form1->StudentName, QString("Ёлкина-Ἀλέξη Анна"));
    QTRY_COMPARE(CurQuestion, 1);
    QVERIFY(Form1->isVisible());

    const Finish seen = answerAll(folder.path());
    QCOMPARE(seen.filesWhileOpen.size(), 1);
    QFile file(folder.filePath(seen.filesWhileOpen.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromStdString(ParseRecord(file.readAll().toStdString()).record.name), Form1->StudentName);
}

// Closed without a name, the name window ends the program: no question window.
void TstResults::nameWindowClosed()
{
    whenModal<TForm3>([](TForm3 *form) {
        typeText(form->Edit1, "Иванов");
        form->close();
    });
    QVERIFY(!forms->Start({QDir::tempPath(), true}));
    QVERIFY(!Form1->isVisible());
    QCOMPARE(CurQuestion, 0);
}

QTEST_MAIN(TstResults)
#include "tst_results.moc"
