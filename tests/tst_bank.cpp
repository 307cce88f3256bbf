// The built-in bank: its shape, the rows given word for word, each row's answer
// key, no question giving an answer away, reloading, and numbering outside the
// bank.
#include "quiz.h"

#include <QtTest>

#include <algorithm>
#include <set>

using Rights = std::set<int>;
Q_DECLARE_METATYPE(Rights)

class TstBank : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Bilets = {};
        CurQuestion = 0;
        LoadBank();
    }

    void rowShape_data();
    void rowShape();
    void givenRows_data();
    void givenRows();
    void answerKeys_data();
    void answerKeys();
    void noGiveaway_data();
    void noGiveaway();
    void totals();
    void reloadKeepsAnswers();
    void numbersOutsideTheBankThrow_data();
    void numbersOutsideTheBankThrow();
};

void TstBank::rowShape_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("count");
    QTest::addColumn<Rights>("right");
    const std::vector<std::pair<int, Rights>> rows = {
        {3, {1}}, {4, {3}}, {3, {2}}, {5, {1, 3, 4}}, {3, {1}}, {3, {2}}, {3, {2}}, {3, {3}},
        {3, {2}}, {4, {3}}, {2, {1}}, {4, {3}}, {4, {3}}, {3, {2}}, {3, {1}}, {3, {2}},
        {4, {2}}, {3, {1}}, {5, {4}}, {3, {3}}, {3, {2}}, {4, {4}}, {3, {3}}, {2, {1}},
        {5, {4}}, {5, {1, 3, 4}}, {4, {1, 3, 4}}, {4, {3}}, {4, {1, 3}}, {3, {1}}, {2, {2}},
        {3, {2}}, {3, {2}}, {5, {1, 2, 5}}, {3, {3}}, {3, {3}}, {3, {1}}, {4, {3}}, {3, {3}},
        {5, {1, 3}}, {3, {2}}, {4, {1}}, {3, {3}}, {3, {3}}, {4, {4}}, {4, {4}}, {4, {3}},
        {4, {4}}, {5, {4}}, {4, {3}},
    };
    for (int n = 1; n <= 50; ++n)
        QTest::addRow("question_%d", n) << n << rows[n - 1].first << rows[n - 1].second;
}

// Option count and right options as designed; every shown option has a text
// that fits its box and no mnemonic ampersand; the slots above are untouched.
void TstBank::rowShape()
{
    QFETCH(int, n);
    QFETCH(int, count);
    QFETCH(Rights, right);
    const TBilet &q = Bilets[n];
    QCOMPARE(int(q.AnsCount), count);
    QVERIFY(!q.Question.empty());
    for (int k = 1; k <= 5; ++k) {
        const TAns &a = q.Answers[k];
        QCOMPARE(a.Right, right.count(k) == 1);
        QCOMPARE(a.Chosen, false);
        if (k <= count) {
            const QString text = QString::fromStdString(a.Text);
            QVERIFY2(!text.isEmpty() && text.size() <= 60, qPrintable(text));
            QVERIFY2(!text.contains('&'), qPrintable(text));
        } else {
            QVERIFY(a.Text.empty());
        }
    }
}

void TstBank::givenRows_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("options");
    QTest::addRow("language_family") << 1 << "К какой языковой семье принадлежали предки древних славян?"
                                     << QStringList{"индоевропейской", "угро-финской", "иберийско-кавказской"};
    QTest::addRow("eastern_slavs") << 4 << "К восточным славянам относится:"
                                   << QStringList{"русские", "поляки", "украинцы", "белорусы", "болгары"};
    QTest::addRow("tribute_places") << 11 << "Места сбора дани в древности назывались:"
                                    << QStringList{"погост", "становище"};
    QTest::addRow("fragmentation")
        << 24 << "Феодальная раздробленность - закономерный, объективный этап развития Древней Руси:"
        << QStringList{"Да", "Нет"};
    QTest::addRow("instruments") << 34 << "Музыкальные инструменты в Древней Руси:"
                                 << QStringList{"бубны", "гусли", "балалайка", "свирели", "рога"};
}

void TstBank::givenRows()
{
    QFETCH(int, n);
    QFETCH(QString, question);
    QFETCH(QStringList, options);
    QCOMPARE(QString::fromStdString(Bilets[n].Question), question);
    QCOMPARE(int(Bilets[n].AnsCount), options.size());
    for (int k = 1; k <= options.size(); ++k)
        QCOMPARE(QString::fromStdString(Bilets[n].Answers[k].Text), options[k - 1]);
}

namespace {

// Each question's answer key. `keys`: a word each right option names, in the
// order of the right options. `exclusive`: the answer is a number or a date, so
// no wrong option may name it. `facts`: what would give a written row's answer
// away, named in its own question or in any question asked before it (an
// earlier answer may be named: the student has already given it). `negative`:
// the question asks which option is not so, and says so with «НЕ»; a dropped
// «не» would turn its key around. `namedBy`: earlier questions that may name
// the facts, each with its reason. Changing a question means changing its line
// here.
struct AnswerKey {
    int n;
    QStringList keys;
    bool exclusive;
    QStringList facts;
    bool negative = false;
    QList<int> namedBy = {};
};

const std::vector<AnswerKey> &answerKeyTable()
{
    static const std::vector<AnswerKey> table = {
        {1, {"индоевроп"}, false, {}},
        {2, {"Геродот"}, false, {"Геродот"}},
        {3, {"ант"}, false, {"ант"}},
        {4, {"русские", "украинцы", "белорусы"}, false, {}},
        {5, {"Днепр"}, false, {"Днепр"}},
        {6, {"земледел"}, false, {"земледел"}},
        {7, {"IV–VII"}, true, {"IV–VII"}},
        // Every question of the course names the Slavs; the quotation must not
        // name them as Procopius does.
        {8, {"славян"}, false, {"славяне"}},
        {9, {"Олег"}, false, {"Олег"}},
        {10, {"862"}, true, {"862"}},
        {11, {"погост"}, false, {}},
        {12, {"911"}, true, {"911"}},
        {13, {"Святослав"}, false, {"Святослав"}},
        {14, {"988"}, true, {"988"}},
        {15, {"Иларион"}, false, {"Иларион"}},
        {16, {"XI–XII"}, true, {"XI–XII"}},
        {17, {"Мономах"}, false, {"Мономах"}},
        {18, {"Мономах"}, false, {"Мономах"}},
        {19, {"Любеч"}, false, {"Любеч"}},
        {20, {"Мономах"}, false, {"Мономах"}},
        {21, {"Нестор"}, false, {"Нестор"}},
        {22, {"50"}, true, {"50"}},
        {23, {"300"}, true, {"300"}},
        {24, {"Да"}, false, {}},
        {25, {"Владимиро-Суздальск"}, false, {"Владимиро-Суздальск"}},
        {26, {"натурального", "боярского", "городов"}, false,
         {"натурального хозяйства", "боярского землевладения", "усиление городов"}},
        {27, {"обороноспособност", "междоусобн", "дроблени"}, false,
         {"обороноспособност", "междоусобн", "дроблени"}},
        {28, {"веч"}, false, {"веч"}},
        {29, {"варяги-скандинав", "скандинавск"}, false, {"варяги-скандинав", "скандинавск"}},
        {30, {"Ломоносов"}, false, {"Ломоносов"}},
        {31, {"дальн"}, false, {"дальн"}},
        {32, {"Иларион"}, false, {"Иларион"}},
        {33, {"Ярослав"}, false, {"Ярослав"}},
        {34, {"бубны", "гусли", "рога"}, false, {}},
        {35, {"оплечье"}, false, {"оплечь"}},
        {36, {"Перун"}, false, {"Перун"}},
        {37, {"договор"}, false, {"договор с феодал"}},
        {38, {"серебр"}, false, {"серебр"}},
        {39, {"Таман"}, false, {"Таман"}},
        {40, {"грамот", "счёт"}, false, {"грамот", "счёт"}},
        {41, {"городского управлени"}, false, {"городского управлени"}},
        // Question 33 asks under which prince the cathedral was built, which tells
        // nothing of what it stood for.
        {42, {"Софийск"}, false, {"Софийск"}, false, {33}},
        {43, {"Калк"}, false, {"Калк"}},
        {44, {"Всеволодович"}, false, {"Всеволодович"}, true},
        {45, {"1237"}, true, {"1237"}},
        {46, {"семь недель"}, true, {"семь недель"}},
        {47, {"1241"}, true, {"1241"}},
        {48, {"14"}, true, {"14"}},
        {49, {"1243"}, true, {"1243"}},
        {50, {"1257"}, true, {"1257"}},
    };
    return table;
}

// Whether `text` names `key`: a word begins with it, whatever ending a Russian
// word takes; a key ending in a digit or a Latin numeral must end its word, so
// that 50 is not found in 500, nor XI–XII in XI–XIII.
bool names(const QString &text, const QString &key)
{
    const bool stem = key.back().script() == QChar::Script_Cyrillic;
    const QRegularExpression word(QStringLiteral("(?<![\\p{L}\\p{N}])") + QRegularExpression::escape(key)
                                      + (stem ? QString() : QStringLiteral("(?![\\p{L}\\p{N}])")),
                                  QRegularExpression::CaseInsensitiveOption
                                      | QRegularExpression::UseUnicodePropertiesOption);
    return word.match(text).hasMatch();
}

// A fact as a student might meet it: without its quotation marks.
QString bare(const QString &fact)
{
    static const QRegularExpression quotes(QStringLiteral("[«»\"]"));
    return QString(fact).remove(quotes);
}

// The Russian words of `text`, in lower case: numbers, dates and Latin
// numerals have no stems.
QStringList russianWords(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("\\p{Cyrillic}+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QStringList words;
    for (const QRegularExpressionMatch &match : word.globalMatch(text))
        words << match.captured().toLower();
    return words;
}

// A stem the right option `right` shares with its question and no wrong option
// shares: two words alike in their first five letters, or in the whole of the
// shorter one if it has three or four («ряд» and «рядовичами»). Empty if none.
QString echoedStem(const QString &question, const QString &right, const QStringList &wrongs)
{
    for (const QString &a : russianWords(right))
        for (const QString &b : russianWords(question)) {
            const qsizetype length = std::min<qsizetype>({5, a.size(), b.size()});
            if (length < 3 || a.left(length) != b.left(length))
                continue;
            const QString stem = a.left(length);
            if (std::none_of(wrongs.begin(), wrongs.end(), [&](const QString &w) { return names(w, stem); }))
                return stem;
        }
    return {};
}

// How a question says «не» outside its quotations, as written; empty if it
// does not.
QString negation(const QString &question)
{
    static const QRegularExpression quotation(QStringLiteral("«[^»]*»"));
    static const QRegularExpression no(QStringLiteral("(?<!\\p{L})не(?!\\p{L})"),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::UseUnicodePropertiesOption);
    return no.match(QString(question).remove(quotation)).captured();
}

// The texts of a question's right and of its wrong options, in order.
std::pair<QStringList, QStringList> rightsAndWrongs(const TBilet &q)
{
    QStringList rights, wrongs;
    for (int k = 1; k <= q.AnsCount; ++k)
        (q.Answers[k].Right ? rights : wrongs) << QString::fromStdString(q.Answers[k].Text);
    return {rights, wrongs};
}

// One row a question of the bank, the question's number in COLUMN.
void addQuestionRows(const char *column)
{
    QTest::addColumn<int>(column);
    for (int n = 1; n <= 50; ++n)
        QTest::addRow("question_%d", n) << n;
}

} // namespace

void TstBank::answerKeys_data()
{
    addQuestionRows("n");
}

// Each right option names its key, so two options swapped with the right mark
// left in place are caught; a number or date is named by no wrong option; the
// question asks in the negative, in capitals, exactly when its key says so.
void TstBank::answerKeys()
{
    QFETCH(int, n);
    const AnswerKey &entry = answerKeyTable().at(n - 1);
    QCOMPARE(entry.n, n);
    const QStringList &keys = entry.keys;
    const auto [rights, wrongs] = rightsAndWrongs(Bilets[n]);
    QCOMPARE(negation(QString::fromStdString(Bilets[n].Question)), entry.negative ? "НЕ" : QString());
    QCOMPARE(rights.size(), keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i)
        QVERIFY2(names(rights[i], keys[i]),
                 qPrintable(QStringLiteral("right option «%1» does not name «%2»").arg(rights[i], keys[i])));
    if (entry.exclusive)
        for (const QString &wrong : wrongs)
            for (const QString &key : keys)
                QVERIFY2(!names(wrong, key),
                         qPrintable(QStringLiteral("wrong option «%1» names «%2»").arg(wrong, key)));
}

void TstBank::noGiveaway_data()
{
    addQuestionRows("m");
}

// Question m names no key fact of its own answer nor of any answer asked
// after it, with or without the fact's quotation marks; nor does a right option
// of its own repeat a stem of its wording that marks it out from the wrong ones.
void TstBank::noGiveaway()
{
    QFETCH(int, m);
    const QString wording = QString::fromStdString(Bilets[m].Question);
    for (const AnswerKey &k : answerKeyTable()) {
        if (k.n < m || k.namedBy.contains(m))
            continue;
        for (const QString &fact : k.facts)
            for (const QString &form : {fact, bare(fact)})
                QVERIFY2(!names(wording, form),
                         qPrintable(QStringLiteral("names «%1», the answer of question %2").arg(form).arg(k.n)));
    }
    const auto [rights, wrongs] = rightsAndWrongs(Bilets[m]);
    for (const QString &right : rights) {
        const QString stem = echoedStem(wording, right, wrongs);
        QVERIFY2(stem.isEmpty(),
                 qPrintable(QStringLiteral("right option «%1» repeats «%2» of the question").arg(right, stem)));
    }
}

void TstBank::totals()
{
    int rights = 0;
    std::map<int, int> questionsWith;
    for (int n = 1; n <= 50; ++n) {
        ++questionsWith[Bilets[n].AnsCount];
        for (int k = 1; k <= 5; ++k)
            rights += Bilets[n].Answers[k].Right;
    }
    QCOMPARE(rights, 60);
    QCOMPARE(questionsWith, (std::map<int, int>{{2, 3}, {3, 24}, {4, 16}, {5, 7}}));
    QCOMPARE(CurQuestion, 1);
}

// A second load rewrites the same content, goes back to question 1 and leaves
// the answers given so far in place.
void TstBank::reloadKeepsAnswers()
{
    const auto loaded = Bilets;
    Bilets[4].Answers[2].Chosen = true;
    Bilets[50].Answers[5].Chosen = true; // a slot above the option count
    Bilets[19].Answers[4].Text = "changed";
    CurQuestion = 37;
    auto expected = loaded;
    expected[4].Answers[2].Chosen = true;
    expected[50].Answers[5].Chosen = true;

    LoadBank();
    QCOMPARE(CurQuestion, 1);
    for (int n = 1; n <= 50; ++n) {
        QCOMPARE(Bilets[n].Question, expected[n].Question);
        QCOMPARE(Bilets[n].AnsCount, expected[n].AnsCount);
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(Bilets[n].Answers[k].Text, expected[n].Answers[k].Text);
            QCOMPARE(Bilets[n].Answers[k].Right, expected[n].Answers[k].Right);
            QCOMPARE(Bilets[n].Answers[k].Chosen, expected[n].Answers[k].Chosen);
        }
    }
}

void TstBank::numbersOutsideTheBankThrow_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<int>("option");
    QTest::addRow("question_0") << 0 << 1;
    QTest::addRow("question_51") << 51 << 1;
    QTest::addRow("option_0") << 1 << 0;
    QTest::addRow("option_6") << 50 << 6;
}

void TstBank::numbersOutsideTheBankThrow()
{
    QFETCH(int, question);
    QFETCH(int, option);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Bilets[question].Answers[option].Right = true);
}

QTEST_APPLESS_MAIN(TstBank)
#include "tst_bank.moc"
