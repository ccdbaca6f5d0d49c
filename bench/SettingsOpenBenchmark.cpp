// Whole-process benchmark of the Settings window on the simulated backend: the time from asking the
// window's host to open it to the window's first frame. Cold is the first opening in a fresh process
// (the window's views compiled and made for the first time), measured in 20 processes; warm is
// reopening after the window was closed, 20 times in one process.
//
// Figures are printed, never asserted. "--once" runs one cold opening and prints its milliseconds.

#include "AppModel/AppModel.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Settings/SettingsWindowHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace Lumivane;

namespace {

void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Milliseconds from the open request to the window's first frame; none when no frame came in 5 s.
std::optional<double> timeToFirstFrame(SettingsWindowHost& host)
{
    QEventLoop loop;
    bool swapped = false;
    const auto opened
        = QObject::connect(&host, &SettingsWindowHost::opened, &loop, [&](QQuickWindow* window) {
              QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
                  swapped = true;
                  loop.quit();
              });
          });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    host.open(std::nullopt);
    loop.exec();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(opened);
    if (!swapped)
        return std::nullopt;
    return elapsed;
}

void closeWindow(SettingsWindowHost& host)
{
    if (QQuickWindow* window = host.window())
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle(50);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printFigures(const char* what, std::vector<double> values, const char* goal)
{
    std::sort(values.begin(), values.end());
    std::printf("%s: median %.1f ms, fastest %.1f ms, slowest %.1f ms over %zu (goal: %s)\n", what,
        median(values), values.front(), values.back(), values.size(), goal);
}

// Cold openings, each in a process of its own.
std::vector<double> coldOpenings(int count)
{
    std::vector<double> figures;
    for (int run = 0; run < count; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--once") });
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            std::fprintf(stderr, "settings_open_benchmark: a cold run failed: %s\n",
                child.readAllStandardError().constData());
            continue;
        }
        bool ok = false;
        const double figure = child.readAllStandardOutput().trimmed().toDouble(&ok);
        if (ok)
            figures.push_back(figure);
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // As the application draws its windows.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    const bool once = app.arguments().contains(QStringLiteral("--once"));
    QTemporaryDir support;
    qputenv("LUMIVANE_SUPPORT_DIR", support.path().toUtf8());

    SimulatedPlatform platform;
    AppModel model(platform, platform.clock());
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    SettingsWindowHost host(engine, {}, model, platform.clock(), nullptr);

    const std::optional<double> first = timeToFirstFrame(host);
    if (once) {
        if (!first)
            return 1;
        std::printf("%.3f\n", *first);
        closeWindow(host);
        return 0;
    }

    std::vector<double> warm;
    for (int run = 0; run < 20; ++run) {
        settle(100);
        closeWindow(host);
        if (const auto figure = timeToFirstFrame(host))
            warm.push_back(*figure);
    }
    closeWindow(host);
    const std::vector<double> cold = coldOpenings(20);
    if (cold.empty() || warm.empty()) {
        std::fprintf(stderr, "settings_open_benchmark: no frame came\n");
        return 1;
    }
    printFigures("cold: first opening in a process to first frame", cold, "under 250 ms");
    printFigures("warm: reopening after closing to first frame", warm, "under 60 ms");
    return 0;
}
