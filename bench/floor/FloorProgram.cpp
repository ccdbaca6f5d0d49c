// The floor the whole-process benchmark compares the application with: what any tray agent built on Qt
// Quick pays. A tray icon with a menu, one Qt Quick view of a rectangle drawn by the software renderer,
// and one instance per user through a session-bus name. Nothing else.

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMenu>
#include <QQuickView>
#include <QSystemTrayIcon>
#include <cstdio>

int main(int argc, char* argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // A second start finds the name taken and ends.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && !bus.registerService(QStringLiteral("org.lumivane.Floor"))) {
        std::fprintf(stderr, "floor_program: already running\n");
        return 0;
    }

    QMenu menu;
    menu.addAction(QStringLiteral("Quit"), &application, &QCoreApplication::quit);
    QSystemTrayIcon tray(QIcon::fromTheme(QStringLiteral("display-brightness")));
    tray.setContextMenu(&menu);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray.show();

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/floor/Floor.qml")));
    view.resize(320, 240);
    view.show();
    return QApplication::exec();
}
