// Whole-process benchmark of the menu-bar panel on the simulated backend: the time from the request to
// show it to its first frame, with eight displays read. The first showing builds the window and its
// views; later showings reuse them and refresh the displays.
//
// Figures are printed, never asserted.

#include "AppModel/AppModel.h"
#include "Panel/MenuPanelWindow.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Platform/Simulated/SimulatedScene.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Lumivane;

namespace {

// Scene description that main applies to the simulated platform. Number, model and serial all
// count up with the loop, so no two displays share an identity: number 1 gives DP-1, 101, model
// 0xa0c1 and serial 4097.
QJsonObject eightMonitors()
{
    QJsonArray monitors;
    for (int number = 1; number <= 8; ++number) {
        monitors.append(QJsonObject {
            { QStringLiteral("connector"), QStringLiteral("DP-%1").arg(number) },
            { QStringLiteral("number"), 100 + number },
            { QStringLiteral("vendor"), QStringLiteral("0x10AC") },
            { QStringLiteral("model"), QStringLiteral("0x%1").arg(0xA0C0 + number, 0, 16) },
            { QStringLiteral("serial"), 4096 + number },
            { QStringLiteral("name"), QStringLiteral("Vantage %1").arg(number) },
        });
    }
    return { { QStringLiteral("monitors"), monitors } };
}

// Milliseconds from the request to the first frame of the panel.
double timeToFirstFrame(MenuPanelWindow& window)
{
    QEventLoop loop;
    // Connected before the window is shown, so the first swap is already being listened for when
    // the loop starts.
    const auto swapped
        = QObject::connect(&window.view(), &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    // If no frame comes, the loop ends after 5 s and about 5000 ms is returned as an ordinary
    // figure. The loop is the timer's receiver, so a pending timeout goes with it and cannot cut a
    // later measurement short.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    window.showAt(QRect(600, 0, 24, 24));
    loop.exec();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(swapped);
    return elapsed;
}

// Runs events for the given time rather than sleeping, so work queued by the model and the window
// goes on meanwhile.
void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    // The platform plugin is chosen when the application object is constructed, so this has to
    // come first. A value already set is kept.
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QTemporaryDir support;
    qputenv("LUMIVANE_SUPPORT_DIR", support.path().toUtf8());

    SimulatedPlatform platform;
    if (const auto problem = SimulatedScene::apply(eightMonitors(), platform)) {
        std::fprintf(stderr, "panel_benchmark: %s\n", qPrintable(*problem));
        return 1;
    }
    AppModel model(platform, platform.clock());
    // Waits until the refresh has ended, so the rows exist before the panel is built on them.
    QCoro::waitFor(model.refresh(false, true));
    std::printf("displays read: %zu\n", model.rows().size());

    QElapsedTimer building;
    building.start();
    MenuPanelWindow window(model);
    const double built = double(building.nsecsElapsed()) / 1e6;
    const double first = timeToFirstFrame(window);
    std::printf("window and views built: %.1f ms\n", built);
    std::printf("first showing to first frame: %.1f ms (with building: %.1f ms)\n", first, built + first);

    std::vector<double> later;
    // The first pass hides the showing measured above. Each pass lets the previous showing's work
    // run for 300 ms and the hiding for 20 ms, so neither is counted in the next figure.
    for (int run = 0; run < 20; ++run) {
        settle(300);
        window.hide();
        settle(20);
        later.push_back(timeToFirstFrame(window));
    }
    std::sort(later.begin(), later.end());
    // With 20 samples the median printed is index 10, the upper of the two middle values.
    std::printf("later showings to first frame: median %.1f ms, fastest %.1f ms, slowest %.1f ms (goal: "
                "under 150 ms)\n",
        later[later.size() / 2], later.front(), later.back());
    settle(300);
    window.hide();
    return 0;
}
