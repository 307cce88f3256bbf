// Runs the benchmark programs and prints their figures as one Markdown table.
//
//   bench-driver QUIZ_PROBE EMPTY_PROBE TEXT_PROBE RESPONSIVENESS LOGIC [LAUNCHES]
//
// A Windows program (NAME.exe) runs under the emulator that BENCH_EMULATOR
// names (Wine), on Qt's offscreen and Windows platforms.
//
// The quiz's start-up is compared with two references: an empty window, the
// least any Qt window costs, and a plain window showing the same kinds of text,
// the floor of any Qt program that lays out text; the goal is set against that
// floor.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace {

long long monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

bool isWindowsProgram(const std::string &program)
{
    return program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0;
}

// Under Wine a Windows program's monotonic clock is not Linux's; the wall
// clock is one clock on both sides, and the probes take it there (firstframe.h).
long long launchClockNs(bool windows)
{
    if (!windows)
        return monotonicNs();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "bench-driver: %s\n", what.c_str());
    std::exit(1);
}

struct Result {
    bool ok = false;
    std::string out, err;
    double cpuMs = 0; // user + system time of the child
};

// Runs a program with its standard output on a pipe and its standard error in
// a temporary file, shown only when the program fails. With `stampLaunch`, the
// CLOCK_MONOTONIC time taken just before the spawn is the first argument.
Result tryRun(const std::string &program, std::vector<std::string> args, bool stampLaunch = false)
{
    int out[2];
    if (pipe(out) != 0)
        fail("pipe");
    char errPath[] = "/tmp/bench-stderr-XXXXXX";
    const int errFd = mkstemp(errPath);
    if (errFd < 0)
        fail("mkstemp");
    unlink(errPath);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addclose(&actions, errFd);

    char stamp[32] = "";
    const bool windows = isWindowsProgram(program);
    std::string emulator;
    if (windows) {
        const char *e = std::getenv("BENCH_EMULATOR");
        if (!e || !*e)
            fail(program + " is a Windows program: set BENCH_EMULATOR");
        emulator = e;
    }
    std::vector<char *> argv;
    if (windows)
        argv.push_back(emulator.data());
    argv.push_back(const_cast<char *>(program.c_str()));
    if (stampLaunch)
        argv.push_back(stamp);
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    if (stampLaunch)
        std::snprintf(stamp, sizeof stamp, "%lld", launchClockNs(windows));
    pid_t pid = 0;
    const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (err != 0)
        fail("cannot start " + program);

    Result r;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        r.out.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
              + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    lseek(errFd, 0, SEEK_SET);
    for (ssize_t n; (n = read(errFd, buf, sizeof buf)) > 0;)
        r.err.append(buf, static_cast<size_t>(n));
    close(errFd);
    return r;
}

std::string run(const std::string &program, std::vector<std::string> args)
{
    Result r = tryRun(program, std::move(args));
    if (!r.ok)
        fail(program + " failed:\n" + r.err);
    return r.out;
}

// The numbers after `key` on its line of `text`.
std::vector<double> field(const std::string &text, const std::string &key)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first != key)
            continue;
        std::vector<double> values;
        for (double v; words >> v;)
            values.push_back(v);
        return values;
    }
    fail("no " + key + " in output");
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double worst(const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); }

std::string fixed(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

struct Row {
    std::string measure, quiz, empty, text, vsEmpty, vsText, goal, met;
};

// Start-up and peak memory of the quiz at most this many times the text window's.
constexpr double textFloorGoal = 1.05;

std::string yesNo(bool ok) { return ok ? "yes" : "**no**"; }

struct Launches {
    std::vector<double> startupMs, cpuMs, peakMiB;
};

// The quiz, the empty window and the text window, in that order.
using Probes = std::array<std::string, 3>;
using ProbeLaunches = std::array<Launches, 3>;

// Alternates the probes launch by launch, after one unrecorded launch of each
// so that none pays alone for a cold file cache. Empty when a probe fails,
// with its standard error in `why`.
std::optional<ProbeLaunches> launchAll(const Probes &probes, int count, std::string &why)
{
    ProbeLaunches launches;
    for (int i = -1; i < count; ++i)
        for (size_t p = 0; p < probes.size(); ++p) {
            const Result r = tryRun(probes[p], {}, true);
            if (!r.ok) {
                why = probes[p] + ": " + r.err;
                return std::nullopt;
            }
            if (i < 0)
                continue;
            launches[p].startupMs.push_back(field(r.out, "startup_ns").at(0) / 1e6);
            launches[p].cpuMs.push_back(r.cpuMs);
            launches[p].peakMiB.push_back(field(r.out, "vmhwm_kb").at(0) / 1024);
        }
    return launches;
}

const std::string goalText = "≤ " + fixed(textFloorGoal, 2) + " × text window";

// One row of medians of the three probes; with a goal, it is held against the
// text window.
Row launchRow(const std::string &measure, const ProbeLaunches &l, std::vector<double> Launches::*of,
              const std::string &unit, bool withGoal)
{
    const double q = median(l[0].*of), e = median(l[1].*of), t = median(l[2].*of);
    return {measure, fixed(q, 1) + unit, fixed(e, 1) + unit, fixed(t, 1) + unit, fixed(q / e, 3), fixed(q / t, 3),
            withGoal ? goalText : "—", withGoal ? yesNo(q / t <= textFloorGoal) : "—"};
}

void addLaunchRows(std::vector<Row> &rows, const std::string &platform, const ProbeLaunches &l, int count)
{
    const std::string of = " (" + platform + ", median of " + std::to_string(count) + ")";
    rows.push_back(launchRow("start-up to question 1 drawn" + of, l, &Launches::startupMs, " ms", true));
    rows.push_back(launchRow("start-up CPU time, user + sys" + of, l, &Launches::cpuMs, " ms", false));
    rows.push_back(launchRow("peak RSS (VmHWM) at that frame" + of, l, &Launches::peakMiB, " MiB", true));
}

void addUnmeasuredRow(std::vector<Row> &rows, const std::string &platform, const std::string &why)
{
    std::fprintf(stderr, "bench-driver: %s start-up not measured: %s\n", platform.c_str(), why.c_str());
    rows.push_back({"start-up to question 1 drawn (" + platform + ")", "not measured, see stderr", "—", "—", "—",
                    "—", goalText, "—"});
}

// A figure of the quiz alone, with no reference to compare it with.
Row valueRow(const std::string &measure, const std::string &value, const std::string &goal = "—",
             const std::string &met = "—")
{
    return {measure, value, "—", "—", "—", "—", goal, met};
}

// Medians of the Google Benchmark repetitions, in nanoseconds, by name.
std::map<std::string, double> logicMedians(const std::string &program)
{
    const std::string out = run(program, {"--benchmark_format=json", "--benchmark_repetitions=5",
                                          "--benchmark_report_aggregates_only=true"});
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out));
    std::map<std::string, double> medians;
    const std::map<QString, double> perNs{{"ns", 1}, {"us", 1e3}, {"ms", 1e6}, {"s", 1e9}};
    for (const QJsonValue &b : doc.object().value("benchmarks").toArray()) {
        const QJsonObject o = b.toObject();
        if (o.value("aggregate_name").toString() != "median")
            continue;
        medians[o.value("name").toString().toStdString()] =
            o.value("real_time").toDouble() * perNs.at(o.value("time_unit").toString());
    }
    if (medians.empty())
        fail("no benchmark medians from " + program);
    return medians;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 6)
        fail("usage: bench-driver QUIZ_PROBE EMPTY_PROBE TEXT_PROBE RESPONSIVENESS LOGIC [LAUNCHES]");
    const Probes probes{argv[1], argv[2], argv[3]};
    const std::string responsiveness = argv[4], logic = argv[5];
    const int launches = argc > 6 ? std::max(1, std::atoi(argv[6])) : 30;

    std::vector<Row> rows;
    // A real X server too, when there is one; the quiz starts on its first
    // activation, so there it also needs a window manager.
    std::vector<std::string> platforms{"offscreen"};
    if (const char *display = std::getenv("DISPLAY"); display && *display)
        platforms.push_back(isWindowsProgram(probes[0]) ? "windows" : "xcb");
    for (const std::string &platform : platforms) {
        setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
        std::string why;
        if (const auto all = launchAll(probes, launches, why))
            addLaunchRows(rows, platform, *all, launches);
        else if (platform == "offscreen")
            fail("start-up probe failed: " + why);
        else
            addUnmeasuredRow(rows, platform, why);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const std::string out = run(responsiveness, {});
    const auto micros = [&out](const char *key) {
        std::vector<double> us;
        for (double ns : field(out, key))
            us.push_back(ns / 1e3);
        return us;
    };
    const auto us = [](double v) { return fixed(v, 0) + " µs"; };
    const std::string clicks = std::to_string(field(out, "click_ns").size());
    const std::pair<const char *, std::string> clickMeasures[] = {
        {"click_ns", "accept → click() returns (" + clicks + " clicks that draw a next question, offscreen)"},
        {"idle_ns", "accept → next question painted, events idle (click + processEvents)"},
        {"click_cpu_ns", "accept → click() returns, main-thread CPU time"},
        {"idle_cpu_ns", "accept → next question painted, events idle, main-thread CPU time"},
    };
    for (const auto &[key, label] : clickMeasures) {
        const std::vector<double> v = micros(key);
        rows.push_back(valueRow(label + ", median", us(median(v))));
        rows.push_back(valueRow(label + ", worst", us(worst(v)), "< 1000 µs", yesNo(worst(v) < 1000)));
    }

    const std::pair<const char *, const char *> logicRows[] = {
        {"BM_LoadBank_median", "LoadBank()"},
        {"BM_AcceptAnswer50_median", "50 × AcceptAnswer()"},
        {"BM_CountScore_median", "CountScore()"},
        {"BM_MissedLines50_median", "MissedLines(50)"},
    };
    const std::map<std::string, double> logicNs = logicMedians(logic);
    for (const auto &[name, label] : logicRows) {
        const auto it = logicNs.find(name);
        if (it == logicNs.end())
            fail(std::string("no median for ") + name);
        const std::string ns = fixed(it->second, 0) + " ns";
        rows.push_back(valueRow(std::string(label) + " (Google Benchmark, median of 5)", ns));
    }

    std::printf("| measure | quiz | empty window | text window | quiz ÷ empty | quiz ÷ text | goal | met? |\n");
    std::printf("| --- | ---: | ---: | ---: | ---: | ---: | --- | --- |\n");
    for (const Row &r : rows)
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", r.measure.c_str(), r.quiz.c_str(),
                    r.empty.c_str(), r.text.c_str(), r.vsEmpty.c_str(), r.vsText.c_str(), r.goal.c_str(),
                    r.met.c_str());
    return 0;
}
