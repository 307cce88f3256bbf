// The teacher's window on a results folder: every record file listed, newest
// first, unreadable ones as such; sorted by a header's click; a record opened
// by keys shows its missed list; and the combined CSV holds exactly the
// records read, newest first, rewritten on refresh, its failure told.

#include "Unit4.h"
#include "classresults.h"
#include "record.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <vector>

namespace {

TRecord MakeRecord(TStamp when, const std::string &computer, const std::string &user, const std::string &name,
                   std::uint16_t got, std::vector<std::string> missed)
{
    TRecord r;
    r.when = when;
    r.computer = computer;
    r.user = user;
    r.name = name;
    r.got = got;
    r.total = 60;
    r.percent = ScorePercent(got, 60);
    r.missed = std::move(missed);
    for (std::size_t n = 0; n < r.ticked.size(); ++n)
        r.ticked[n] = {std::uint8_t(1 + n % 5)};
    r.ticked[3] = {1, 3};
    return r;
}

std::string FileNameOf(const TRecord &r, const char *random)
{
    return RecordFileName(r.when, r.computer, r.user, random);
}

void Put(const QString &path, const std::string &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

std::string Get(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return {bytes.constData(), std::size_t(bytes.size())};
}

// The CSV's rows, each with its CRLF, split where a CRLF lies outside quotes.
std::vector<std::string> Rows(std::string_view csv)
{
    std::vector<std::string> rows;
    std::string row;
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        row += csv[i];
        if (csv[i] == '"')
            quoted = !quoted;
        else if (!quoted && csv[i] == '\n' && row.size() >= 2 && row[row.size() - 2] == '\r') {
            rows.push_back(row);
            row.clear();
        }
    }
    if (!row.empty())
        rows.push_back(row);
    return rows;
}

QStringList Column(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

void ClickHeader(QTableWidget *table, int column)
{
    QHeaderView *header = table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TeacherWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    // Three runs of one lesson, out of order of time and of score (9 below 32
    // by number, above it by text), and one with the student's name, a
    // quote and a ';' in it.
    std::vector<TRecord> records_{
        MakeRecord({2026, 12, 17, 10, 5, 12}, "CLASS-07", "student7", "", 32, {"Вопрос 3", "Вопрос 3", "Вопрос 9"}),
        MakeRecord({2026, 12, 17, 10, 6, 40}, "CLASS-02", "student2", "Иванова \"Маша\"; 7А", 9, {"Вопрос 1"}),
        MakeRecord({2026, 12, 17, 9, 58, 1}, "CLASS-11", "student11", "Петров Пётр", 60, {}),
    };
    std::vector<std::string> names_;
    QString unreadable_ = QStringLiteral("2026-12-17_10-07-00_CLASS-05_student5_0badf00d.csv");
    QString truncated_;

    QString path(const std::string &name) const { return dir_.filePath(QString::fromStdString(name)); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        const char *randoms[] = {"0a1b2c3d", "4e5f6a7b", "8c9d0e1f"};
        for (std::size_t i = 0; i < records_.size(); ++i) {
            names_.push_back(FileNameOf(records_[i], randoms[i]));
            Put(path(names_.back()), RecordFile(records_[i]));
        }
        // Not records: the combined table itself, a write still under its
        // temporary name, another program's file.
        Put(path(std::string(ClassResultsFileName)), "old");
        Put(path(TemporaryFileName(FileNameOf(records_[0], "ffffffff"))), RecordFile(records_[0]).substr(0, 40));
        Put(path("notes.csv"), "x;y\r\n");
        // Records that do not read: not CSV at all, and one cut short by a
        // network that dropped.
        Put(dir_.filePath(unreadable_), "\xff\xfe garbage");
        const TRecord cut = MakeRecord({2026, 12, 17, 9, 50, 0}, "CLASS-09", "student9", "", 20, {"Вопрос 2"});
        truncated_ = QString::fromStdString(FileNameOf(cut, "99999999"));
        const std::string whole = RecordFile(cut);
        Put(dir_.filePath(truncated_), whole.substr(0, whole.size() / 2));
    }

    void recordsListedNewestFirst()
    {
        TForm4 window(dir_.path());
        const QTableWidget *table = window.Table;
        QCOMPARE(Column(table, TForm4::ColWhen),
                 QStringList({"2026-12-17 10:07:00", "2026-12-17 10:06:40", "2026-12-17 10:05:12",
                              "2026-12-17 09:58:01", "2026-12-17 09:50:00"}));
        QCOMPARE(Column(table, TForm4::ColComputer),
                 QStringList({"не читается: " + unreadable_, "CLASS-02", "CLASS-07", "CLASS-11",
                              "не читается: " + truncated_}));
        // The name where one was asked, else the user.
        QCOMPARE(Column(table, TForm4::ColName),
                 QStringList({"", "Иванова \"Маша\"; 7А", "student7", "Петров Пётр", ""}));
        QCOMPARE(Column(table, TForm4::ColScore), QStringList({"", "9 из 60", "32 из 60", "60 из 60", ""}));
        QCOMPARE(Column(table, TForm4::ColPercent), QStringList({"", "15%", "53%", "100%", ""}));
        QVERIFY2(window.FolderLabel->text().contains("Записей: 5, из них не читаются: 2"),
                 qPrintable(window.FolderLabel->text()));
    }

    void sortedByAHeadersClick_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("score, by number") << int(TForm4::ColScore) << QStringList({"", "", "9 из 60", "32 из 60", "60 из 60"});
        QTest::newRow("percent, by number") << int(TForm4::ColPercent) << QStringList({"", "", "15%", "53%", "100%"});
        QTest::newRow("computer") << int(TForm4::ColComputer)
                                  << QStringList({"CLASS-02", "CLASS-07", "CLASS-11", "не читается: " + truncated_,
                                                  "не читается: " + unreadable_});
        QTest::newRow("time") << int(TForm4::ColWhen)
                              << QStringList({"2026-12-17 09:50:00", "2026-12-17 09:58:01", "2026-12-17 10:05:12",
                                              "2026-12-17 10:06:40", "2026-12-17 10:07:00"});
    }
    void sortedByAHeadersClick()
    {
        QFETCH(int, column);
        QFETCH(QStringList, ascending);
        TForm4 window(dir_.path());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableWidget *table = window.Table;
        ClickHeader(table, column);
        if (table->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder)
            ClickHeader(table, column); // the time's column is sorted newest first already
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), column);
        QCOMPARE(Column(table, column), ascending);
        ClickHeader(table, column);
        std::reverse(ascending.begin(), ascending.end());
        QCOMPARE(Column(table, column), ascending);
    }

    // Enter on a row, after a sort has moved the rows: its own missed list,
    // in the pane the focus goes to, named for a screen reader.
    void recordOpenedByKeys()
    {
        TForm4 window(dir_.path());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTableWidget *table = window.Table;
        QTRY_VERIFY(table->hasFocus());
        ClickHeader(table, TForm4::ColScore); // ascending: 9, then 32
        table->setFocus();
        table->setCurrentCell(3, TForm4::ColWhen);
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(window.Missed->toPlainText(), QStringLiteral("Вопрос 3\nВопрос 3\nВопрос 9"));
        QTRY_VERIFY(window.Missed->hasFocus());
        const QString name = QAccessible::queryAccessibleInterface(window.Missed)->text(QAccessible::Name);
        QVERIFY2(name.contains("student7") && name.contains("32 из 60"), qPrintable(name));

        table->setFocus();
        table->setCurrentCell(4, TForm4::ColWhen); // 60 of 60, no question missed
        QTest::keyClick(table, Qt::Key_Enter);
        QCOMPARE(window.Missed->toPlainText(), QStringLiteral("Пропущенных вопросов нет."));

        // An unreadable record opened: the parser's reason.
        table->setFocus();
        table->setCurrentCell(0, TForm4::ColWhen);
        QTest::keyClick(table, Qt::Key_Return);
        QVERIFY2(window.MissedLabel->text().contains("Не читается: "), qPrintable(window.MissedLabel->text()));
        QVERIFY(!window.Missed->toPlainText().isEmpty());
        QCOMPARE(QAccessible::queryAccessibleInterface(table)->text(QAccessible::Name), QStringLiteral("Записи класса"));
    }

    // The combined CSV: the mark, the records' header, and each readable
    // record's row, parsed back equal to the record, newest first; not itself
    // a record by its name; rewritten with a record that arrives later.
    void combinedCsvEqualsTheRecords()
    {
        const QString combined = dir_.filePath(QString::fromUtf8(ClassResultsFileName.data()));
        auto expectRecords = [&](const std::vector<TRecord> &newestFirst) {
            const std::string csv = Get(combined);
            QVERIFY(csv.starts_with(Utf8Bom));
            const std::vector<std::string> rows = Rows(std::string_view(csv).substr(Utf8Bom.size()));
            QCOMPARE(rows.size(), newestFirst.size() + 1);
            QCOMPARE(rows[0], RecordHeaderRow());
            for (std::size_t i = 0; i < newestFirst.size(); ++i) {
                const TParsedRecord parsed = ParseRecord(std::string(Utf8Bom) + rows[0] + rows[i + 1]);
                QVERIFY2(parsed.ok, parsed.error.c_str());
                QVERIFY2(parsed.record == newestFirst[i], rows[i + 1].c_str());
            }
        };
        {
            TForm4 window(dir_.path());
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            expectRecords({records_[1], records_[0], records_[2]});
            QVERIFY(!IsRecordFileName(std::string(ClassResultsFileName)));
            QVERIFY2(window.StatusLabel->text().contains("Сводная таблица записана: " + QDir::toNativeSeparators(combined)),
                     qPrintable(window.StatusLabel->text()));
            QVERIFY2(window.StatusLabel->text().contains("без нечитаемых записей: 2"), qPrintable(window.StatusLabel->text()));

            const TRecord late = MakeRecord({2026, 12, 17, 10, 9, 59}, "CLASS-03", "student3", "", 45, {"Вопрос 50"});
            const std::string lateName = FileNameOf(late, "abcdef01");
            Put(path(lateName), RecordFile(late));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
            expectRecords({late, records_[1], records_[0], records_[2]});
            QCOMPARE(window.Table->rowCount(), 6);
            QCOMPARE(window.Table->item(0, TForm4::ColComputer)->text(), QStringLiteral("CLASS-03"));
            QVERIFY(QFile::remove(path(lateName)));
        }
        // Nothing else was written into the folder.
        QStringList expected{QString::fromUtf8(ClassResultsFileName.data()), "notes.csv", unreadable_, truncated_,
                             QString::fromStdString(TemporaryFileName(FileNameOf(records_[0], "ffffffff")))};
        for (const std::string &name : names_)
            expected << QString::fromStdString(name);
        expected.sort();
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

    // Where the combined table cannot be put (here a folder holds its name),
    // the window says so and still lists every record; a missing folder is
    // told as such.
    void failuresTold()
    {
        QTemporaryDir dir;
        const TRecord r = records_[0];
        Put(dir.filePath(QString::fromStdString(FileNameOf(r, "01234567"))), RecordFile(r));
        QVERIFY(QDir(dir.path()).mkdir(QString::fromUtf8(ClassResultsFileName.data())));
        {
            TForm4 window(dir.path());
            QCOMPARE(window.Table->rowCount(), 1);
            QVERIFY2(window.StatusLabel->text().startsWith("Сводная таблица НЕ записана: "),
                     qPrintable(window.StatusLabel->text()));
        }
        const QString missing = dir.filePath("no-such-folder");
        TForm4 window(missing);
        QCOMPARE(window.Table->rowCount(), 0);
        QVERIFY2(window.StatusLabel->text().startsWith("Папка не открывается: " + QDir::toNativeSeparators(missing)),
                 qPrintable(window.StatusLabel->text()));
        QVERIFY(!QFileInfo::exists(missing));
    }

    // Keys alone: the table first, then the missed list, then the button.
    void tabOrder()
    {
        TForm4 window(dir_.path());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(window.Table->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(window.Missed->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(window.RefreshButton->hasFocus());
    }
};

QTEST_MAIN(TeacherWindowTest)
#include "tst_teacherwindow.moc"
