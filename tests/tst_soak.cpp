// A seeded soak: many sittings of the quiz, each on a fresh pair of windows,
// driven at random the way a careless student would (ticks by mouse, click,
// keys 1..5 and Space, accepts with and without ticks, resizes, minimising,
// focus changes, quitting at any point), with the quiz's invariants checked
// after every step. The seeds are a fixed list, taken in order: all of it
// where there is time, at least its first part on a busy machine, so that
// the soak fails on a fault only, never on a slow machine; the seeds run are
// printed. Replay one sitting with SOAK_SEED=<its seed> SOAK_RUNS=1.
#include "quizwindows.h"

#include <QElapsedTimer>
#include <QStyle>
#include <QStyleOptionButton>

#include <array>
#include <cstdio>
#include <memory>
#include <random>

using namespace quiztest;

namespace {

constexpr unsigned DefaultSeed = 20240611;
// Under AddressSanitizer a sitting costs several times as much: a quarter of
// the list there.
#if defined(__SANITIZE_ADDRESS__)
#define SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_SANITIZED 1
#endif
#endif
#ifdef SOAK_SANITIZED
constexpr int ListRuns = 100;
constexpr int FloorRuns = 25;
#else
constexpr int ListRuns = 400;
constexpr int FloorRuns = 100;
#endif
// Past the floor no sitting starts once this much has gone, well inside
// QtTest's 570 s: at a load of 40 on eight cores the 400 took 294 s.
constexpr qint64 BudgetMs = 240'000;
constexpr int Questions = 50;
constexpr int RightOptions = 60; // the score's denominator
// A quarter of the sittings go on to the 50th answer; the rest end early.
constexpr double FullShare = 0.25;
constexpr int MaxShortSteps = 40;

using Ticks = std::array<bool, 5>;

struct QuestionCopy {
    int count = 0;
    QString question;
    std::array<QString, 5> options;
    Ticks right{};
    bool operator==(const QuestionCopy &) const = default;
};
using BankCopy = std::array<QuestionCopy, Questions + 1>; // [0] unused

BankCopy copyBank()
{
    BankCopy copy;
    for (int n = 1; n <= Questions; ++n) {
        const TBilet &b = Bilets[n];
        copy[n].count = b.AnsCount;
        copy[n].question = QString::fromStdString(b.Question);
        for (int k = 1; k <= 5; ++k) {
            copy[n].options[k - 1] = QString::fromStdString(b.Answers[k].Text);
            copy[n].right[k - 1] = b.Answers[k].Right;
        }
    }
    return copy;
}

QString ticksText(const Ticks &t)
{
    QString s;
    for (bool b : t)
        s += b ? '1' : '0';
    return s;
}

Ticks shownTicks()
{
    Ticks t{};
    for (int k = 1; k <= 5; ++k)
        t[k - 1] = Form1->box(k)->isChecked();
    return t;
}

// Rounds got*100/total to the nearest integer, ties to even.
int percentOf(int got, int total)
{
    if (total == 0)
        return 0;
    const int q = got * 100 / total;
    const int twice = 2 * (got * 100 % total);
    if (twice > total || (twice == total && q % 2 == 1))
        return q + 1;
    return q;
}

// What the test sees of message boxes, shared with the fixture's callbacks,
// which may outlive the step that set them up.
struct Boxes {
    bool expected = false;  // a step has arranged for the next box
    QString seen;           // text of the box closed for the step
    QString title;
    bool resultsShown = false; // results window visible while the score box is open
    QString resultsText;
    QString unexpected;     // text of a box nobody asked for, closed by the watchdog
    QWidget *lastModal = nullptr;
    int modalTicks = 0;
};
Boxes boxes;

// Counts the results window's Show events and those that came too early.
class ShowCounter : public QObject {
public:
    int shows = 0;
    int early = 0;
    bool finalPress = false; // the press expected to be the 50th accepted answer

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            ++shows;
            if (!finalPress)
                ++early;
        }
        return QObject::eventFilter(watched, event);
    }
};

class Sitting {
public:
    explicit Sitting(unsigned seed) : seed(seed), rng(seed) {}

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

    const unsigned seed;
    std::mt19937 rng;

    int accepted = 0;
    Ticks model{};                              // boxes as the student left them
    std::array<Ticks, Questions + 1> answered{}; // ticks of each accepted answer
    BankCopy bank;
    QString fault;
    QString lastAction = QStringLiteral("start");
    int actions = 0;
    bool finished = false;
    ShowCounter shows;
    std::unique_ptr<QWidget> other;

    int current() const { return accepted + 1; }
    int count() const { return bank[current()].count; }
    bool failed() const { return !fault.isEmpty(); }
    void fail(const QString &what)
    {
        if (fault.isEmpty())
            fault = what + QStringLiteral(" (after action %1: %2)").arg(actions).arg(lastAction);
    }

    CloseBy closeWay() { return static_cast<CloseBy>(pick(0, 3)); }
    static QString wayName(CloseBy way)
    {
        switch (way) {
        case CloseBy::Button: return QStringLiteral("OK");
        case CloseBy::Enter: return QStringLiteral("Enter");
        case CloseBy::Escape: return QStringLiteral("Esc");
        case CloseBy::CloseBox: return QStringLiteral("close box");
        }
        return {};
    }
    static bool formActive() { return QApplication::activeWindow() == Form1 && !Form1->isMinimized(); }

    // Keys reach the window only while it is active, and the offscreen
    // platform gives the activation back to nobody once a message box closes:
    // the student usually clicks the window before typing.
    bool readyForKeys()
    {
        if (!formActive() && chance(0.8)) {
            Form1->activateWindow();
            QCoreApplication::processEvents();
        }
        return formActive();
    }

    // The window shows the current question, the ticks match the model, the
    // bank is untouched and the results window came only when due.
    void checkInvariants()
    {
        if (failed())
            return;
        if (!boxes.unexpected.isNull()) {
            fail("unexpected message box: " + boxes.unexpected);
            boxes.unexpected = QString();
            return;
        }
        if (CurQuestion < 1 || CurQuestion > Questions + 1)
            return fail(QStringLiteral("CurQuestion %1 outside 1..51").arg(CurQuestion));
        if (CurQuestion != current())
            return fail(QStringLiteral("CurQuestion %1 after %2 accepted answers").arg(CurQuestion).arg(accepted));
        if (!Form1->isVisible())
            return fail("question window gone while the quiz runs");
        if (shows.early)
            return fail(QStringLiteral("results window shown after %1 accepted answers").arg(accepted));
        if (shows.shows > 1)
            return fail(QStringLiteral("results window shown %1 times").arg(shows.shows));
        if (!finished && Form2->isVisible())
            return fail("results window visible before the last answer");
        if (const BankCopy now = copyBank(); now != bank)
            return fail(bankChange(now));
        if (CurQuestion <= Questions)
            checkShownQuestion(CurQuestion);
        if (!failed() && !finished && shownTicks() != model)
            fail("boxes " + ticksText(shownTicks()) + ", expected " + ticksText(model));
    }

    void checkShownQuestion(int n)
    {
        const QuestionCopy &q = bank[n];
        if (Form1->Memo1->toPlainText() != q.question)
            return fail(QStringLiteral("memo shows \"%1\" for question %2").arg(Form1->Memo1->toPlainText()).arg(n));
        const QString title = QStringLiteral("Вопрос №%1").arg(n);
        if (Form1->GroupBox1->title() != title)
            return fail(QStringLiteral("title \"%1\", expected \"%2\"").arg(Form1->GroupBox1->title(), title));
        for (int k = 1; k <= 5; ++k) {
            const QCheckBox *b = Form1->box(k);
            if (k <= q.count && b->isHidden())
                return fail(QStringLiteral("box %1 hidden on question %2").arg(k).arg(n));
            if (k > q.count && !b->isHidden())
                return fail(QStringLiteral("box %1 shown on question %2 of %3 options").arg(k).arg(n).arg(q.count));
            if (k <= q.count && b->text() != q.options[k - 1])
                return fail(QStringLiteral("box %1 reads \"%2\" on question %3, expected \"%4\"")
                                .arg(k)
                                .arg(b->text())
                                .arg(n)
                                .arg(q.options[k - 1]));
        }
    }

    QString bankChange(const BankCopy &now) const
    {
        for (int n = 1; n <= Questions; ++n) {
            if (now[n] == bank[n])
                continue;
            return QStringLiteral("bank question %1 changed: count %2->%3, right %4->%5, text \"%6\"->\"%7\"")
                .arg(n)
                .arg(bank[n].count)
                .arg(now[n].count)
                .arg(ticksText(bank[n].right), ticksText(now[n].right), bank[n].question, now[n].question);
        }
        return QStringLiteral("bank changed");
    }

    // --- the student's actions -------------------------------------------

    void tick()
    {
        const int n = count();
        int k = pick(1, n);
        bool toggles = true;
        QCheckBox *b = Form1->box(k);
        const int how = pick(0, 3);
        const bool active = (how == 0 || how == 2) && readyForKeys();
        switch (how) {
        case 0: // a key 1..5, also for options the question does not have
            if (active) {
                k = pick(1, 5);
                toggles = k <= n;
                lastAction = QStringLiteral("key %1").arg(k);
                QTest::keyClick(Form1, Qt::Key(Qt::Key_0 + k));
                break;
            }
            [[fallthrough]];
        case 1:
            lastAction = QStringLiteral("click() box %1").arg(k);
            b->click();
            break;
        case 2: // Space on the focused box
            if (active) {
                b->setFocus(Qt::TabFocusReason);
                if (b->hasFocus()) {
                    lastAction = QStringLiteral("Space on box %1").arg(k);
                    QTest::keyClick(b, Qt::Key_Space);
                    break;
                }
            }
            lastAction = QStringLiteral("click() box %1").arg(k);
            b->click();
            break;
        default: { // the mouse on the indicator, where the student can see it
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = b->text();
            const QPoint at = b->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, b).center();
            if (!Form1->isMinimized() && b->visibleRegion().contains(at)) {
                lastAction = QStringLiteral("mouse on box %1 at %2,%3").arg(k).arg(at.x()).arg(at.y());
                QTest::mouseClick(b, Qt::LeftButton, {}, at);
            } else {
                lastAction = QStringLiteral("click() box %1 (indicator out of sight)").arg(k);
                b->click();
            }
        }
        }
        if (toggles)
            model[k - 1] = !model[k - 1];
    }

    void press(bool byKey)
    {
        if (byKey)
            QTest::keyClick(Form1, chance(0.5) ? Qt::Key_Return : Qt::Key_Enter);
        else
            Form1->Button2->click();
    }

    void accept()
    {
        const bool byKey = chance(0.5) && readyForKeys();
        const QString how = byKey ? QStringLiteral("Enter") : QStringLiteral("Button2");
        bool any = false;
        for (int k = 1; k <= count(); ++k)
            any = any || model[k - 1];

        if (!any) {
            const CloseBy way = closeWay();
            lastAction = QStringLiteral("accept by %1 with nothing ticked, warning closed by %2").arg(how, wayName(way));
            arrangeBox(way, [] {
                if (QWidget *m = QApplication::activeModalWidget())
                    boxes.title = m->windowTitle();
            });
            press(byKey);
            boxes.expected = false;
            if (boxes.seen.isNull())
                return missingBox("no warning for an answer with nothing ticked");
            if (boxes.seen != QStringLiteral("Ответ не выбран"))
                return fail("warning reads \"" + boxes.seen + "\"");
            if (boxes.title != QStringLiteral("Warning"))
                return fail("warning titled \"" + boxes.title + "\"");
            return;
        }

        const int n = current();
        lastAction = QStringLiteral("accept by %1 of %2 on question %3").arg(how, ticksText(model)).arg(n);
        if (n < Questions) {
            press(byKey);
            answered[n] = model;
            ++accepted;
            model = {};
            return;
        }

        // The 50th answer: the results window and the score box.
        const CloseBy way = closeWay();
        lastAction += QStringLiteral(", score closed by %1").arg(wayName(way));
        arrangeBox(way, [] {
            boxes.resultsShown = Form2 && Form2->isVisible();
            boxes.resultsText = Form2 ? Form2->Memo1->toPlainText() : QString();
        });
        shows.finalPress = true;
        press(byKey);
        shows.finalPress = false;
        boxes.expected = false;
        answered[n] = model;
        ++accepted;
        model = {};
        finished = true;
        if (boxes.seen.isNull())
            return missingBox("no score box after the last answer");
        checkResults();
    }

    void arrangeBox(CloseBy way, std::function<void()> whileOpen)
    {
        boxes.expected = true;
        boxes.seen = QString();
        boxes.title = QString();
        closeNextMessage(way, &boxes.seen, std::move(whileOpen));
    }

    // The fixture keeps looking for the box for about five seconds; let it
    // give up before anything else opens a box it could take for its own.
    void missingBox(const QString &what)
    {
        fail(what);
        QTest::qWait(5500);
    }

    void checkResults()
    {
        int got = 0;
        int total = 0;
        QStringList missed;
        for (int n = 1; n <= Questions; ++n)
            for (int k = 1; k <= bank[n].count; ++k) {
                if (!bank[n].right[k - 1])
                    continue;
                ++total;
                if (answered[n][k - 1])
                    ++got;
                else
                    missed << QStringLiteral("№%1 %2").arg(n).arg(bank[n].question);
            }
        if (total != RightOptions)
            return fail(QStringLiteral("bank has %1 right options, expected %2").arg(total).arg(RightOptions));
        const QString score = QStringLiteral("Правильных ответов: %1\n%2%").arg(got).arg(percentOf(got, total));
        if (boxes.seen != score)
            return fail("score box reads \"" + boxes.seen + "\", expected \"" + score + "\"");
        if (!boxes.resultsShown)
            return fail("results window not visible while the score box is open");
        if (shows.shows != 1)
            return fail(QStringLiteral("results window shown %1 times by the last answer").arg(shows.shows));
        const QString text = Form2->Memo1->toPlainText();
        const QStringList lines = text.isEmpty() ? QStringList() : text.split('\n');
        if (lines != missed)
            return fail(QStringLiteral("results list of %1 lines, expected %2:\n%3\n--- expected:\n%4")
                            .arg(lines.size())
                            .arg(missed.size())
                            .arg(text, missed.join('\n')));
        if (boxes.resultsText != text)
            return fail("results list changed after the score box closed");
        if (!Form2->isVisible())
            return fail("results window not visible after the score box closed");
    }

    void resize()
    {
        const Ticks before = shownTicks();
        QSize to;
        // Huge windows cost tens of milliseconds to paint: keep them rare.
        const int kind = pick(0, 99);
        if (kind < 40)
            to = QSize(pick(1, 60), pick(1, 60));
        else if (kind < 88)
            to = QSize(pick(60, 1400), pick(60, 1000));
        else
            to = QSize(pick(1400, 4000), pick(1000, 3000));
        lastAction = QStringLiteral("resize to %1x%2").arg(to.width()).arg(to.height());
        Form1->resize(to);
        QCoreApplication::processEvents();
        expectTicks(before);
    }

    void minimiseRestore()
    {
        const Ticks before = shownTicks();
        lastAction = QStringLiteral("minimise");
        Form1->showMinimized();
        QCoreApplication::processEvents();
        checkInvariants();
        lastAction = QStringLiteral("restore after minimise");
        Form1->showNormal();
        QCoreApplication::processEvents();
        expectTicks(before);
    }

    void focusAwayAndBack()
    {
        const Ticks before = shownTicks();
        if (!other) {
            other = std::make_unique<QWidget>();
            other->setWindowTitle(QStringLiteral("another program"));
            other->resize(200, 100);
        }
        lastAction = QStringLiteral("focus to another window");
        other->show();
        other->activateWindow();
        (void)QTest::qWaitForWindowActive(other.get(), 1000);
        checkInvariants();
        lastAction = QStringLiteral("focus back to the question window");
        Form1->activateWindow();
        (void)QTest::qWaitForWindowActive(Form1, 1000);
        expectTicks(before);
    }

    void expectTicks(const Ticks &before)
    {
        if (!failed() && !finished && shownTicks() != before)
            fail("ticks " + ticksText(before) + " became " + ticksText(shownTicks()));
    }

    void randomStep(bool full)
    {
        ++actions;
        const int r = pick(0, 99);
        const int acceptShare = full ? 30 : 20;
        if (r < 45)
            tick();
        else if (r < 45 + acceptShare)
            accept();
        else if (r < 45 + acceptShare + 13)
            resize();
        else if (r < 45 + acceptShare + 20)
            minimiseRestore();
        else
            focusAwayAndBack();
        QCoreApplication::processEvents();
        checkInvariants();
    }

    // --- the endings ---------------------------------------------------------

    // The other program is no window of the quiz's: out of the way before the
    // end, so that every window left open is the quiz's.
    void dismissOther()
    {
        if (other)
            other->hide();
    }

    void quitEarly()
    {
        ++actions;
        dismissOther();
        if (chance(0.5)) {
            lastAction = QStringLiteral("menu Exit");
            Form1->N2->trigger();
        } else {
            lastAction = QStringLiteral("close box of the question window");
            Form1->close();
        }
        QCoreApplication::processEvents();
        checkEnded();
    }

    void quitAfterResults()
    {
        if (!Form2->isVisible())
            return fail("results window not visible after the last answer");
        // A few redraws of the finished question window first.
        for (int i = pick(0, 3); i > 0 && !failed(); --i) {
            ++actions;
            if (chance(0.7))
                resize();
            else
                minimiseRestore();
            QCoreApplication::processEvents();
            checkInvariants();
        }
        if (failed())
            return;
        ++actions;
        dismissOther();
        if (chance(0.7)) {
            lastAction = QStringLiteral("close the results window");
            Form2->close();
            QCoreApplication::processEvents();
            if (CurQuestion != 1 || Form1->GroupBox1->title() != QStringLiteral("Вопрос №1"))
                return fail(QStringLiteral("closing the results window left CurQuestion %1, title \"%2\"")
                                .arg(CurQuestion)
                                .arg(Form1->GroupBox1->title()));
            checkShownQuestion(1);
        } else {
            lastAction = QStringLiteral("close the question window while the results are open");
            Form1->close();
            QCoreApplication::processEvents();
        }
        checkEnded();
    }

    void checkEnded()
    {
        if (failed())
            return;
        if (Form1->isVisible() || Form2->isVisible())
            return fail(QStringLiteral("after the end: question window %1, results window %2")
                            .arg(Form1->isVisible() ? "visible" : "hidden", Form2->isVisible() ? "visible" : "hidden"));
        if (!programEnded())
            return fail("a window of the program is still open after the end");
        if (!boxes.unexpected.isNull()) {
            fail("unexpected message box: " + boxes.unexpected);
            boxes.unexpected = QString();
            return;
        }
        if (shows.shows > 1 || shows.early)
            return fail(QStringLiteral("results window shown %1 times, %2 of them early").arg(shows.shows).arg(shows.early));
        if (const BankCopy now = copyBank(); now != bank)
            fail(bankChange(now));
    }
};

QtMessageHandler testlibHandler = nullptr;

// Drops the offscreen platform's chatter, which would bury real warnings.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()")
        || message == QLatin1String("Keyboard event not accepted by receiving widget"))
        return;
    testlibHandler(type, context, message);
}

} // namespace

class TstSoak : public QObject {
    Q_OBJECT

private slots:
    void soak();
};

void TstSoak::soak()
{
    bool ok = false;
    const unsigned base = qEnvironmentVariable("SOAK_SEED").toUInt(&ok);
    const unsigned baseSeed = ok ? base : DefaultSeed;
    const int envRuns = qEnvironmentVariableIntValue("SOAK_RUNS", &ok);
    const bool asked = ok && envRuns > 0;
    const int runs = asked ? envRuns : ListRuns;
    const int least = asked ? runs : FloorRuns; // a replay runs what it asks for

    testlibHandler = qInstallMessageHandler(quietHandler);
    const auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(testlibHandler); });

    // Closes a modal box that no step asked for, or one that stays open far
    // longer than the fixture takes, so that a fault cannot hang the soak.
    QTimer watchdog;
    watchdog.setInterval(50);
    connect(&watchdog, &QTimer::timeout, [] {
        QWidget *m = QApplication::activeModalWidget();
        boxes.modalTicks = m && m == boxes.lastModal ? boxes.modalTicks + 1 : 0;
        boxes.lastModal = m;
        if (!m || (boxes.expected && boxes.modalTicks < 200))
            return;
        const auto *box = qobject_cast<QMessageBox *>(m);
        boxes.unexpected = QStringLiteral("\"%1\" in \"%2\"").arg(box ? box->text() : QString(), m->windowTitle());
        m->close();
    });
    watchdog.start();

    std::printf("soak: seeds %u..%u in order, the first %d whatever the time\n", baseSeed,
                baseSeed + unsigned(runs - 1), least);
    std::fflush(stdout);
    QStringList faults;
    QList<unsigned> failedSeeds;
    int actions = 0;
    int done = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < runs && (i < least || clock.elapsed() < BudgetMs); ++i, ++done) {
        Sitting s(baseSeed + unsigned(i));
        {
            QuizWindows windows;
            QTRY_VERIFY2(windows.started(),
                         qPrintable(QStringLiteral("soak: run %1 seed %2: question 1 never drawn").arg(i).arg(s.seed)));
            s.bank = copyBank();
            s.shows.finalPress = false;
            Form2->installEventFilter(&s.shows);
            s.checkInvariants();

            const bool full = s.chance(FullShare);
            if (full) {
                while (!s.failed() && !s.finished)
                    s.randomStep(true);
                if (!s.failed())
                    s.quitAfterResults();
            } else {
                for (int steps = s.pick(0, MaxShortSteps); steps > 0 && !s.failed() && !s.finished; --steps)
                    s.randomStep(false);
                if (!s.failed())
                    s.finished ? s.quitAfterResults() : s.quitEarly();
            }
            Form2->removeEventFilter(&s.shows);
        }
        s.other.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        actions += s.actions;
        if (s.failed()) {
            const QString line = QStringLiteral("soak: run %1 seed %2 failed: %3").arg(i).arg(s.seed).arg(s.fault);
            std::printf("%s\n", qPrintable(line));
            std::fflush(stdout);
            faults << line;
            failedSeeds << s.seed;
        }
    }
    watchdog.stop();

    std::printf("soak: %d runs (seeds %u..%u), %d actions, %lld faults, %lld s\n", done, baseSeed,
                baseSeed + unsigned(done - 1), actions, static_cast<long long>(faults.size()), clock.elapsed() / 1000);
    std::fflush(stdout);
    if (!faults.isEmpty()) {
        QStringList seeds;
        for (unsigned seed : failedSeeds)
            seeds << QString::number(seed);
        QFAIL(qPrintable(QStringLiteral("%1 faulty runs, seeds %2").arg(faults.size()).arg(seeds.join(", "))));
    }
}

QTEST_MAIN(TstSoak)
#include "tst_soak.moc"
