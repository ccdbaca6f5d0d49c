#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QtMath>

// Shows every control of the design system in both palettes; with --screenshot, saves the window
// as a picture and quits.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Save the window to <file> and quit."), QStringLiteral("file"));
    parser.addOption(screenshot);
    parser.process(app);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setTitle(QStringLiteral("Deck"));
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Deck/DeckGallery.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    view.show();

    if (!parser.isSet(screenshot))
        return app.exec();

    // The page settles over its first frames (layout, then the stamp's and the fades' animations):
    // wait until the window has kept the page's size for a while, then take the picture.
    int result = 1;
    int steadyTicks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &view, [&] {
        const QSize pageSize(qCeil(view.rootObject()->width()), qCeil(view.rootObject()->height()));
        if (view.size() != pageSize) {
            view.resize(pageSize);
            steadyTicks = 0;
            return;
        }
        if (++steadyTicks < 4)
            return;
        tick.stop();
        result = view.grabWindow().save(parser.value(screenshot)) ? 0 : 1;
        app.quit();
    });
    tick.start(200);
    app.exec();
    return result;
}
