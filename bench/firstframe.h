#pragma once
// The measuring hook shared by the start-up probes: once a watched widget
// has been painted in an exposed window with the content the probe waits for,
// prints the time since the launcher's timestamp and the peak resident memory,
// then ends the process.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <unistd.h>

namespace bench {

inline long long monotonicNs()
{
    timespec ts{};
#ifdef _WIN32 // under Wine, Windows' monotonic clock is not the Linux launcher's; the wall clock is
    clock_gettime(CLOCK_REALTIME, &ts);
#else
    clock_gettime(CLOCK_MONOTONIC, &ts);
#endif
    return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

// VmHWM in kB, or -1. Wine shows a Windows program Linux's /proc too.
inline long peakRssKb()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kb = std::strtol(line + 6, nullptr, 10);
            break;
        }
    std::fclose(f);
    return kb;
}

// Takes the launcher's CLOCK_MONOTONIC timestamp from argv[1] and removes it,
// so that Qt sees the same command line as the real program (none).
inline long long takeLaunchStamp(int &argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LAUNCH_NS\n", argv[0]);
        std::exit(2);
    }
    const long long t0 = std::strtoll(argv[1], nullptr, 10);
    for (int i = 1; i + 1 < argc; ++i)
        argv[i] = argv[i + 1];
    argv[--argc] = nullptr;
    return t0;
}

class FirstFrame : public QObject {
public:
    FirstFrame(long long launchNs, QWidget *watched, std::function<bool()> ready)
        : launchNs_(launchNs), watched_(watched), ready_(std::move(ready))
    {
        watched_->installEventFilter(this);
        // A probe that never sees its frame must not hang the driver.
        QTimer::singleShot(20000, this, [] {
            std::fprintf(stderr, "first frame not seen within 20 s\n");
            std::_Exit(3);
        });
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (!seen_ && object == watched_ && event->type() == QEvent::Paint && exposed() && ready_()) {
            seen_ = true;
            // The filter runs before the paint; a zero timer fires once this
            // paint and the window's flush have returned to the event loop.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return false;
    }

private:
    bool exposed() const
    {
        const QWindow *w = watched_->window()->windowHandle();
        return w && w->isExposed();
    }

    void report()
    {
        const long long elapsed = monotonicNs() - launchNs_;
        std::printf("startup_ns %lld\nvmhwm_kb %ld\n", elapsed, peakRssKb());
        std::fflush(stdout);
        // Tearing the windows down is not part of what is measured.
        std::_Exit(0);
    }

    long long launchNs_;
    QWidget *watched_;
    std::function<bool()> ready_;
    bool seen_ = false;
};

} // namespace bench
