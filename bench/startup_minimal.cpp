// The reference: the least a Qt Widgets program does to show a window, one
// empty QMainWindow, plus the same measuring hook at its first paint.
// It has the quiz window's designed size, so that the pixels of a bigger
// window are not counted as the quiz's own cost.
#include "firstframe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    const long long launchNs = bench::takeLaunchStamp(argc, argv);
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(501, 387);
    window.show();
    bench::FirstFrame probe(launchNs, &window, [] { return true; });
    return app.exec();
}
