// The teacher's record of a run: its text after whole runs of known answers
// against the score and the missed list, quoting, reading it back, what the
// reader refuses, and the record's file name.
#include "answerruns.h"
#include "quiz.h"
#include "record.h"

#include <QtTest>

namespace {

const TStamp Morning{2026, 12, 7, 9, 5, 3};

const QString Header =
    "Дата и время;Компьютер;Пользователь;Фамилия и имя;Верно отмечено;Из;Процент;Пропущенные вопросы;"
    "Вопрос 1;Вопрос 2;Вопрос 3;Вопрос 4;Вопрос 5;Вопрос 6;Вопрос 7;Вопрос 8;Вопрос 9;Вопрос 10;"
    "Вопрос 11;Вопрос 12;Вопрос 13;Вопрос 14;Вопрос 15;Вопрос 16;Вопрос 17;Вопрос 18;Вопрос 19;Вопрос 20;"
    "Вопрос 21;Вопрос 22;Вопрос 23;Вопрос 24;Вопрос 25;Вопрос 26;Вопрос 27;Вопрос 28;Вопрос 29;Вопрос 30;"
    "Вопрос 31;Вопрос 32;Вопрос 33;Вопрос 34;Вопрос 35;Вопрос 36;Вопрос 37;Вопрос 38;Вопрос 39;Вопрос 40;"
    "Вопрос 41;Вопрос 42;Вопрос 43;Вопрос 44;Вопрос 45;Вопрос 46;Вопрос 47;Вопрос 48;Вопрос 49;Вопрос 50\r\n";

QString q(const std::string &s) { return QString::fromStdString(s); }

// The ticks a strategy gives question n, as the record writes them.
QString tickField(const Strategy &tick, int n)
{
    QStringList numbers;
    for (int k = 1; k <= 5; ++k)
        if (shown(n, k) && tick(n, k))
            numbers << QString::number(k);
    return numbers.join(", ");
}

TRecord sample()
{
    answerAll([](int n, int k) { return n == 4 ? k == 2 : right(n, k); });
    return RecordOfRun(Morning, "lab-07", "student", "Иванов Пётр");
}

} // namespace

class TstRecord : public QObject {
    Q_OBJECT

private slots:
    void wholeRun_data();
    void wholeRun();
    void quoting_data();
    void quoting();
    void refused_data();
    void refused();
    void everyCutFileRefused();
    void fileName_data();
    void fileName();
    void recordFileNames_data();
    void recordFileNames();
};

void TstRecord::wholeRun_data()
{
    QTest::addColumn<Strategy>("tick");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("scoreFields"); // got;total;percent
    QTest::addRow("all_right") << Strategy(right) << "" << "60;60;100";
    QTest::addRow("every_box") << Strategy(shown) << "Анна" << "60;60;100";
    QTest::addRow("q4_option_2_alone")
        << Strategy([](int n, int k) { return n == 4 ? k == 2 : right(n, k); }) << "Иванов Пётр" << "57;60;95";
    QTest::addRow("one_right_of_60")
        << Strategy([](int n, int k) { return n == 1 ? k == 1 : firstWrong(n, k); }) << "Ли" << "1;60;2";
    QTest::addRow("q19_right_slot_4_missed")
        << Strategy([](int n, int k) { return n == 19 ? k == 1 : right(n, k); }) << "Ёж" << "59;60;98";
    QTest::addRow("q34_right_slot_5_missed")
        << Strategy([](int n, int k) { return n == 34 ? k <= 2 : right(n, k); }) << "Ян" << "59;60;98";
}

// The record's text, field by field, from the run's own score, score box and
// results window's list; and the reader gives the record back whole.
void TstRecord::wholeRun()
{
    QFETCH(Strategy, tick);
    QFETCH(QString, name);
    QFETCH(QString, scoreFields);

    answerAll(tick);
    const TRecord record = RecordOfRun(Morning, "lab-07", "student", name.toStdString());
    const TScore score = CountScore();
    QCOMPARE(record.got, score.got);
    QCOMPARE(record.total, 60);
    QVERIFY(q(ScoreText(score.got, score.total)).endsWith(QString("\r%1%").arg(record.percent)));

    QStringList missed;
    for (const std::string &line : MissedLines(50))
        missed << q(line);
    QString row = "2026-12-07 09:05:03;lab-07;student;" + name + ';';
    // Two lines and more make a quoted field.
    const QString missedField = missed.join('\n');
    row += scoreFields + ';' + (missed.size() > 1 ? '"' + missedField + '"' : missedField);
    for (int n = 1; n <= 50; ++n)
        row += ';' + tickField(tick, n);
    row += "\r\n";
    const std::string file = RecordFile(record);
    // Bytes, not QString: QString drops a byte-order mark.
    QCOMPARE(QByteArray::fromStdString(file), "\xEF\xBB\xBF" + (Header + row).toUtf8());

    const TParsedRecord parsed = ParseRecord(file);
    QVERIFY2(parsed.ok, parsed.error.c_str());
    QVERIFY(parsed.record == record);
    QCOMPARE(parsed.record.missed.size(), missed.size());
}

void TstRecord::quoting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addRow("plain") << "Иванов Пётр" << "Иванов Пётр";
    QTest::addRow("comma_not_quoted") << "Иванов, Пётр" << "Иванов, Пётр";
    QTest::addRow("semicolon") << "Иванов;Пётр" << "\"Иванов;Пётр\"";
    QTest::addRow("quotes_doubled") << "Пётр \"Петя\"" << "\"Пётр \"\"Петя\"\"\"";
    QTest::addRow("newline") << "Иванов\nПётр" << "\"Иванов\nПётр\"";
    QTest::addRow("carriage_return") << "Иванов\rПётр" << "\"Иванов\rПётр\"";
    QTest::addRow("all_at_once") << "a;\"b\",\r\nc" << "\"a;\"\"b\"\",\r\nc\"";
    QTest::addRow("formula") << "=1+1" << "'=1+1";
    QTest::addRow("formula_with_semicolon") << "=SUM(1;2)" << "\"'=SUM(1;2)\"";
    QTest::addRow("plus") << "+7" << "'+7";
    QTest::addRow("minus") << "-2" << "'-2";
    QTest::addRow("at") << "@x" << "'@x";
    QTest::addRow("tab") << "\tx" << "'\tx";
    QTest::addRow("leading_cr") << "\rx" << "\"'\rx\"";
    QTest::addRow("apostrophe_kept") << "'Олег" << "''Олег";
    QTest::addRow("formula_sign_inside") << "Анна-Мария = 1" << "Анна-Мария = 1";
    QTest::addRow("empty") << "" << "";
    QTest::addRow("other_scripts") << "Ἀλέξανδρος 李 🙂" << "Ἀλέξανδρος 李 🙂";
}

// A name (or computer, or user) is one field whatever it holds, never a
// formula, and reads back exactly as given.
void TstRecord::quoting()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(q(CsvField(text.toStdString())), field);

    TRecord record = sample();
    record.name = record.computer = record.user = text.toStdString();
    const std::string file = RecordFile(record);
    QVERIFY(q(file).contains(QString("09:05:03;%1;%1;%1;57;").arg(field)));
    const TParsedRecord parsed = ParseRecord(file);
    QVERIFY2(parsed.ok, parsed.error.c_str());
    QCOMPARE(q(parsed.record.name), text);
    QCOMPARE(q(parsed.record.user), text);
    QVERIFY(parsed.record == record);
}

void TstRecord::refused_data()
{
    // where: "all" replaces every `from`, "first" the first, "lastField" the
    // row's last field (question 50's ticks), "append" adds `to` at the end.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addRow("no_byte_order_mark") << "first" << QByteArray("\xEF\xBB\xBF") << QByteArray();
    QTest::addRow("lf_line_ends") << "all" << QByteArray("\r\n") << QByteArray("\n");
    QTest::addRow("comma_separated") << "all" << QByteArray(";") << QByteArray(",");
    QTest::addRow("header_renamed") << "first" << QByteArray("Процент;") << QByteArray("Проценты;");
    QTest::addRow("extra_field") << "first" << QByteArray("09:05:03;") << QByteArray("09:05:03;;");
    QTest::addRow("bad_month") << "first" << QByteArray("2026-12-07") << QByteArray("2026-13-07");
    QTest::addRow("time_without_seconds") << "first" << QByteArray("09:05:03") << QByteArray("09:05");
    QTest::addRow("percent_not_the_box") << "first" << QByteArray(";57;60;95;") << QByteArray(";57;60;96;");
    QTest::addRow("got_over_total") << "first" << QByteArray(";57;60;95;") << QByteArray(";61;60;102;");
    QTest::addRow("score_not_a_number") << "first" << QByteArray(";57;60;95;") << QByteArray(";5x;60;95;");
    QTest::addRow("score_leading_zero") << "first" << QByteArray(";57;60;95;") << QByteArray(";057;60;95;");
    QTest::addRow("stray_quote") << "first" << QByteArray("lab-07") << QByteArray("lab\"07");
    QTest::addRow("unclosed_quote") << "lastField" << QByteArray("") << QByteArray("\"1, 3\r\n");
    QTest::addRow("decimal_comma_ticks") << "lastField" << QByteArray("") << QByteArray("\"1,3\"");
    QTest::addRow("ticks_descending") << "lastField" << QByteArray("") << QByteArray("\"3, 1\"");
    QTest::addRow("tick_twice") << "lastField" << QByteArray("") << QByteArray("\"1, 1\"");
    QTest::addRow("option_6") << "lastField" << QByteArray("") << QByteArray("6");
    QTest::addRow("option_0") << "lastField" << QByteArray("") << QByteArray("0");
    QTest::addRow("ticks_trailing_separator") << "lastField" << QByteArray("") << QByteArray("1, ");
    QTest::addRow("second_record_row") << "append" << QByteArray("") << QByteArray::fromStdString(RecordRow(sample()));
    QTest::addRow("blank_line_after") << "append" << QByteArray("") << QByteArray("\r\n");
}

// A file that is not a record as written, whatever spoiled it, is refused
// with a reason, never read as some other record.
void TstRecord::refused()
{
    QFETCH(QString, where);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QByteArray text = QByteArray::fromStdString(RecordFile(sample()));
    const TParsedRecord whole = ParseRecord(text.toStdString());
    QVERIFY2(whole.ok, whole.error.c_str());
    if (where == "all") {
        text.replace(from, to);
    } else if (where == "first") {
        QVERIFY(text.contains(from));
        text.replace(text.indexOf(from), from.size(), to);
    } else if (where == "lastField") {
        const qsizetype start = text.lastIndexOf(';') + 1;
        text.replace(start, text.size() - 2 - start, to);
    } else {
        text += to;
    }
    const TParsedRecord parsed = ParseRecord(text.toStdString());
    QVERIFY(!parsed.ok);
    QVERIFY(!parsed.error.empty());
}

// A file cut anywhere, as a write stopped half-way leaves it, is refused.
void TstRecord::everyCutFileRefused()
{
    TRecord record = sample();
    record.name = "Иванов \"Петя\";\r\n7Б";
    const std::string file = RecordFile(record);
    QVERIFY(ParseRecord(file).ok);
    for (std::size_t size = 0; size < file.size(); ++size)
        if (ParseRecord(file.substr(0, size)).ok)
            QFAIL(qPrintable(QString("a file cut to %1 of %2 bytes read as a record").arg(size).arg(file.size())));
    QVERIFY(!ParseRecord(file + "x").ok);
    QVERIFY(!ParseRecord(file + file.substr(3)).ok);
}

void TstRecord::fileName_data()
{
    QTest::addColumn<QString>("computer");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("name");
    const QString at = "2026-12-07_09-05-03_";
    QTest::addRow("plain") << "lab-07" << "student" << at + "lab-07_student_0a1b2c3d.csv";
    QTest::addRow("dots_spaces_slashes") << "pc.school.local" << "DOM\\ivan petrov/.."
                                         << at + "pc_school_local_DOM_ivan_petrov____0a1b2c3d.csv";
    QTest::addRow("cyrillic_one_per_letter") << "КАБИНЕТ-12" << "иванов" << at + "_______-12________0a1b2c3d.csv";
    QTest::addRow("cut_to_32") << QString(40, 'a') << "Ж" + QString(40, 'b')
                               << at + QString(32, 'a') + "__" + QString(31, 'b') + "_0a1b2c3d.csv";
    QTest::addRow("empty") << "" << "" << at + "__0a1b2c3d.csv";
}

void TstRecord::fileName()
{
    QFETCH(QString, computer);
    QFETCH(QString, user);
    QFETCH(QString, name);
    const std::string file = RecordFileName(Morning, computer.toStdString(), user.toStdString(), "0a1b2c3d");
    QCOMPARE(q(file), name);
    QVERIFY(IsRecordFileName(file));
    const std::string temporary = TemporaryFileName(file);
    QVERIFY(temporary.starts_with('.'));
    QVERIFY(!IsRecordFileName(temporary));
}

void TstRecord::recordFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("record");
    QTest::addRow("record") << "2026-12-07_09-05-03_lab-07_student_0a1b2c3d.csv" << true;
    QTest::addRow("shortest") << "2026-12-07_09-05-03_.csv" << true;
    QTest::addRow("combined_table") << "class-results.csv" << false;
    QTest::addRow("temporary") << ".2026-12-07_09-05-03_lab-07_student_0a1b2c3d.csv.tmp" << false;
    QTest::addRow("upper_case_extension") << "2026-12-07_09-05-03_lab.CSV" << false;
    QTest::addRow("letter_in_date") << "2026-1x-07_09-05-03_lab.csv" << false;
    QTest::addRow("no_underscore_after_time") << "2026-12-07_09-05-03.csv" << false;
    QTest::addRow("time_with_colons") << "2026-12-07_09:05:03_lab.csv" << false;
}

void TstRecord::recordFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, record);
    QCOMPARE(IsRecordFileName(name.toStdString()), record);
}

QTEST_APPLESS_MAIN(TstRecord)
#include "tst_record.moc"
