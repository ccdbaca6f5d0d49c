/*
 * Runs the real window host and report model on a made-up product configuration and services that
 * answer on the spot. The command line picks the phase, the text, the consent and which addresses
 * the copy has. Most phases go straight to show() as a preview; with --unanswered the emailed one
 * is reached by working the model instead. The order in main matters: the services are settled
 * before the host copies them, and the report is changed only after show() has made it.
 */
#include "Deck/Appearance.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/FlightRecorder.h"
#include "Reports/ReportModel.h"
#include "Reports/ReportWindowHost.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace Lumivane;

namespace {

// Gives the phase for a --state value. "writing" and unknown names give none, which show() takes
// as a plain window and not as a preview.
std::optional<ReportPhase> phaseNamed(const QString& state)
{
    // Just a path for the window to display; no file is created there.
    const QString file = QDir::home().filePath(QStringLiteral("Desktop/Lumivane-report-2026-10-01-0712.txt"));
    if (state == QLatin1String("sending"))
        return ReportPhase::sending();
    if (state == QLatin1String("sent"))
        return ReportPhase::sent(QStringLiteral("R-7K3QXM"));
    if (state == QLatin1String("saved"))
        return ReportPhase::saved(
            file, QStringLiteral("Orrewick said: the report service is down for maintenance."));
    // Save to File, where the copy has no report address.
    if (state == QLatin1String("saved-by-hand"))
        return ReportPhase::saved(file, ReportModel::savedWithoutEndpoint(Branding::productName()));
    if (state == QLatin1String("emailed"))
        return ReportPhase::emailed(file);
    if (state == QLatin1String("failed")) {
        return ReportPhase::failed(
            QStringLiteral(
                "The report could not reach Orrewick: the internet connection appears to be offline. ")
            + Branding::productName()
            + QStringLiteral(" could not write a file to your Desktop either, so the report was not saved."));
    }
    return std::nullopt;
}

} // namespace

// Shows the report window in one of its states; with --screenshot, saves it as a picture once it has
// settled, and quits. Nothing is sent, saved or mailed.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption state(QStringLiteral("state"),
        QStringLiteral("writing, sending, sent, saved, saved-by-hand, emailed or failed."),
        QStringLiteral("state"), QStringLiteral("writing"));
    const QCommandLineOption text(
        QStringLiteral("text"), QStringLiteral("The report's text."), QStringLiteral("text"));
    const QCommandLineOption consent(QStringLiteral("consent"), QStringLiteral("Sending switched on."));
    const QCommandLineOption noEndpoint(
        QStringLiteral("no-endpoint"), QStringLiteral("A copy without a report address."));
    const QCommandLineOption noSupport(
        QStringLiteral("no-support"), QStringLiteral("A copy without a support address."));
    const QCommandLineOption unanswered(QStringLiteral("unanswered"),
        QStringLiteral("No mail program takes the report and no file manager shows it: emailed goes through "
                       "Email It Instead, saved through Show in File Manager."));
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Draw in the dark palette."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Save the window to <file> and quit."), QStringLiteral("file"));
    parser.addOptions({ state, text, consent, noEndpoint, noSupport, unanswered, dark, screenshot });
    // Ends the program itself on --help or an unknown option. A misspelt --state value passes and
    // opens the writing window.
    parser.process(app);

    // Declared before the recorder that works in it, so the folder is removed after the recorder
    // is destroyed.
    QTemporaryDir support;
    qputenv("LUMIVANE_SUPPORT_DIR", support.path().toUtf8());
    FlightRecorder recorder(processClock(), support.path());
    Appearance::shared().setDark(parser.isSet(dark));

    ProductConfiguration product;
    // With --no-endpoint the address and the token keep their defaults, as in a copy that has
    // nowhere to send.
    if (!parser.isSet(noEndpoint)) {
        product.reportEndpoint = QUrl(QStringLiteral("https://reports.invalid/report"));
        product.reportAppToken = QStringLiteral("viewer");
    }
    product.reportFallbackPage
        = QUrl(QStringLiteral("https://") + Branding::siteHost() + QStringLiteral("/report"));
    if (!parser.isSet(noSupport))
        product.supportEmail = QStringLiteral("help@") + Branding::siteHost();
    // Sending answers at once with a transport error, the case that ReportVerdict words as "Could
    // not reach", and saving reports that no file was made.
    ReportServices services {
        .post = [](ReportRequest) -> QCoro::Task<ReportReply> {
            co_return ReportReply { .transportError = QStringLiteral("not sent from the viewer") };
        },
        .saveFile = [](const QString&, const QString&) { return std::optional<QString>(); },
    };
    const bool nothingTakes = parser.isSet(unanswered);
    const std::optional<ReportPhase> preview = phaseNamed(parser.value(state));
    // Under --unanswered the emailed state is not previewed: the window opens in writing, and
    // emailInstead() below takes it through the real steps.
    const bool throughEmail = nothingTakes && preview && preview->kind == ReportPhase::Kind::emailed;
    if (nothingTakes) {
        // Named, not written.
        services.saveFile = [file = preview ? preview->file : QString()](
                                const QString&, const QString&) { return std::optional<QString>(file); };
        // Calls back before it returns, as if no mail program had taken the report.
        services.compose = [](const QString&, const QString&, const QString&,
                               std::function<void()> notTaken) { notTaken(); };
        services.reveal = [](const QString&, std::function<void()> nothingShowed) { nothingShowed(); };
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // No KeepPlace function is given, so the window stays centred on its screen.
    ReportWindowHost host(engine, {}, product, services, recorder);
    host.show(throughEmail ? std::nullopt : preview);
    ReportModel* const report = host.model();
    // show() reports a failure by signal, and nothing is connected here; the missing model shows
    // it instead.
    if (!report) {
        std::fprintf(stderr, "report_viewer: the window could not be made\n");
        return 1;
    }
    // Text and consent are set before emailInstead() or showFile(), so they are in place when
    // those run.
    if (parser.isSet(text))
        report->setText(parser.value(text));
    if (parser.isSet(consent))
        report->setSendingAllowed(true);
    if (throughEmail)
        report->emailInstead();
    else if (nothingTakes)
        report->showFile();
    // Closing the window hides it, and that ends the event loop in both modes.
    QObject::connect(host.window(), &QWindow::visibleChanged, &app, [&app](bool visible) {
        if (!visible)
            app.quit();
    });
    if (!parser.isSet(screenshot))
        return app.exec();
    // Stays 1 if the window is closed before the timer fires, so a run without a picture ends as
    // failed.
    int result = 1;
    // The function refers to main's locals, which is sound because exec() below keeps main waiting
    // while it can run.
    QTimer::singleShot(1200, &app, [&] {
        result = host.window()->grabWindow().save(parser.value(screenshot)) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return result;
}
