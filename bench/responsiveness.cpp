// Answers all fifty questions in one process, ticking option 1 each time, and
// times each press of the accept button that draws a next question: until
// click() returns, and until the event loop is idle again with the new
// question painted. Prints one line of nanoseconds per measure, wall-clock
// time and this thread's CPU time: on a busy machine a preempted click shows a
// long wall time but not a long CPU time.
#include "firstframe.h"

#include "appearance.h"
#include "forms.h"
#include "quiz.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <vector>

namespace {

// Counts every event delivered, so that "idle" can mean a pass of the event
// loop that delivered nothing, and remembers the title the question group was
// last painted with.
class Watcher : public QObject {
public:
    long long delivered = 0;
    QString paintedTitle;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        ++delivered;
        if (event->type() == QEvent::Paint && object == Form1->GroupBox1)
            paintedTitle = Form1->GroupBox1->title();
        return false;
    }
};

Watcher *watcher = nullptr;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "responsiveness: %s\n", what);
    std::_Exit(1);
}

long long threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

void untilIdle()
{
    for (int pass = 0; pass < 1000; ++pass) {
        const long long before = watcher->delivered;
        QApplication::processEvents();
        if (watcher->delivered == before)
            return;
    }
    fail("event loop never became idle");
}

// Closes the score box as soon as it is open; it opens inside the last click.
void closeScoreBoxSoon(int triesLeft = 500)
{
    QTimer::singleShot(triesLeft == 500 ? 0 : 10, [triesLeft] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
        else if (triesLeft > 0)
            closeScoreBoxSoon(triesLeft - 1);
    });
}

void printLine(const char *name, const std::vector<long long> &values)
{
    std::printf("%s", name);
    for (long long v : values)
        std::printf(" %lld", v);
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setWindowIcon(QuizIcon());
    const QuizForms forms;
    Watcher w;
    watcher = &w;
    app.installEventFilter(&w);
    Form1->show();

    const long long giveUp = bench::monotonicNs() + 10'000'000'000LL;
    while (w.paintedTitle != QStringLiteral("Вопрос №1")) {
        if (bench::monotonicNs() > giveUp)
            fail("question 1 never drawn");
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    untilIdle();

    std::vector<long long> clickNs, idleNs, clickCpuNs, idleCpuNs;
    for (int q = 1; q < QuestionCount; ++q) {
        Form1->box(1)->setChecked(true);
        untilIdle(); // the tick's own repaint is not the answer's
        const QString next = QStringLiteral("Вопрос №%1").arg(q + 1);
        w.paintedTitle.clear();
        const long long c0 = threadCpuNs(), t0 = bench::monotonicNs();
        Form1->Button2->click();
        const long long t1 = bench::monotonicNs(), c1 = threadCpuNs();
        untilIdle();
        const long long t2 = bench::monotonicNs(), c2 = threadCpuNs();
        if (w.paintedTitle != next)
            fail("next question not painted");
        clickNs.push_back(t1 - t0);
        idleNs.push_back(t2 - t0);
        clickCpuNs.push_back(c1 - c0);
        idleCpuNs.push_back(c2 - c0);
    }

    // The fiftieth answer opens the results and the score box instead of a
    // next question: run it to the end, untimed.
    Form1->box(1)->setChecked(true);
    untilIdle();
    closeScoreBoxSoon();
    Form1->Button2->click();
    if (CurQuestion != QuestionCount + 1)
        fail("quiz did not finish");

    printLine("click_ns", clickNs);
    printLine("idle_ns", idleNs);
    printLine("click_cpu_ns", clickCpuNs);
    printLine("idle_cpu_ns", idleCpuNs);
    std::fflush(stdout);
    std::_Exit(0);
}
