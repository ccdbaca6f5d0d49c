/*
 * Makes the report window from QML and pairs it with a fresh report model, both fed by the draft
 * and the product configuration. show() raises a visible window or releases the old pair and
 * builds a new one. The window keeps its report alive through a connection, while the report knows
 * its window only weakly, so the two do not own each other. The draft is shared with the reports,
 * which is how text passes from one window to the next.
 */
#include "ReportWindowHost.h"

#include "AppModel/AppModel.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LumivanePaths.h"
#include "Panel/MarkSlotItem.h"
#include "ReportDraft.h"
#include "ReportInstallID.h"
#include "ReportModel.h"
#include "ReportSnapshot.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>

namespace Lumivane {

ReportWindowHost::ReportWindowHost(QQmlEngine& engine, KeepPlace keepPlace, ProductConfiguration product,
    ReportServices services, FlightRecorder& recorder, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_keepPlace(std::move(keepPlace))
    , m_product(std::move(product))
    , m_services(std::move(services))
    , m_recorder(recorder)
    , m_draft(std::make_shared<ReportDraft>())
{
    connect(
        m_draft.get(), &ReportDraft::holdsUnsentWorkChanged, this, &ReportWindowHost::holdsUnsentWorkChanged);
}

ReportWindowHost::~ReportWindowHost()
{
    // Gives up the host's share only; the window's destroyed connection still holds the report
    // until the delete below.
    m_report.reset();
    // Now, not later: the event loop may not run again. Hidden first, so that it lets go of what it drew.
    if (QQuickWindow* window = m_window) {
        window->close();
        delete window;
    }
}

bool ReportWindowHost::holdsUnsentWork() const
{
    return m_draft->holdsUnsentWork();
}

ReportConfig ReportWindowHost::config() const
{
    // The functions below capture this weak pointer and not the host, so they may be called after
    // the model is gone. They keep the model of this moment: a later setModel() reaches new
    // reports only.
    const QPointer<AppModel> model = m_model;
    // A plain pointer: the recorder must outlive the reports that hold this config.
    FlightRecorder* const recorder = &m_recorder;
    ReportConfig config {
        .appName = Branding::productName(),
        .appToken = m_product.reportAppToken,
        .endpoint = m_product.reportEndpoint,
        .installID = [] { return ReportInstallID::get(LumivanePaths::support()); },
        .diagnostics =
            [model] { return ReportSnapshot::make(model ? &model->settings() : nullptr, LumivanePaths::diagnostics()); },
        .fallbackPage = std::nullopt,
        .record =
            [recorder](const QString& line) {
                recorder->record(QStringLiteral("report"), { { QStringLiteral("what"), line } });
            },
        .consent = ReportConsent {
            .get = [model] { return model && model->settings().reportSendingAllowed; },
            .set =
                [model](bool allowed) {
                    if (!model)
                        return;
                    // A copy of the present settings goes back whole, so the other settings keep
                    // their values.
                    LumivaneSettings settings = model->settings();
                    settings.reportSendingAllowed = allowed;
                    model->setSettings(std::move(settings));
                    model->saveSettings();
                },
        },
        .supportEmail = std::nullopt,
    };
    if (m_product.reportFallbackPage.isValid() && !m_product.reportFallbackPage.isEmpty())
        config.fallbackPage = m_product.reportFallbackPage;
    if (!m_product.supportEmail.isEmpty())
        config.supportEmail = m_product.supportEmail;
    return config;
}

void ReportWindowHost::show(std::optional<ReportPhase> preview)
{
    if (m_window && m_window->isVisible() && !preview) {
        m_window->raise();
        m_window->requestActivate();
        return;
    }
    // The old pair goes before the new one is made. If the making fails below, window() and
    // model() stay null, which is how a caller can tell.
    release();

    auto report = ReportModel::make(config(), m_services, m_draft, preview ? QString() : m_draft->text());
    if (preview)
        report->setPhase(*preview);
    // The launch's text goes only into an empty editor; otherwise it waits for a later one.
    if (m_reviewText && report->text().isEmpty()) {
        report->setText(*m_reviewText);
        m_reviewText.reset();
    }

    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Reports/ReportWindow.qml")));
    if (!component.isReady()) {
        qWarning("Report window not made: %s", qPrintable(component.errorString()));
        Q_EMIT failed(component.errorString().trimmed());
        return;
    }
    // The shared pointers own the report; the QML engine must not delete it too.
    QQmlEngine::setObjectOwnership(report.get(), QQmlEngine::CppOwnership);
    QObject* made = component.createWithInitialProperties(
        { { QStringLiteral("report"), QVariant::fromValue<QObject*>(report.get()) } });
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (!window) {
        qWarning("Report window not made: %s", qPrintable(component.errorString()));
        // Either nothing was made, and deleting null does nothing, or the root object is no window
        // and has no other owner here.
        delete made;
        Q_EMIT failed(component.errorString().trimmed());
        return;
    }
    // The window's view reads the report until the window is gone, also after a newer one replaced it.
    connect(window, &QObject::destroyed, [keep = report] {});
    window->setTitle(QStringLiteral("Report a Problem"));
    // A fixed sheet: it neither grows nor goes to the taskbar's minimised windows.
    window->setFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setMinimumSize(size);
    window->setMaximumSize(size);
    window->resize(size);
    // Centres the fixed size on the free part of the screen: with 1920 by 1040 free from 0,0 the
    // centre is 959,519 and the 580 by 500 sheet starts at 670,270.
    if (QScreen* screen = window->screen()) {
        QRect frame(QPoint(), size);
        frame.moveCenter(screen->availableGeometry().center());
        window->setPosition(frame.topLeft());
    }
    report->setClose([window = QPointer<QQuickWindow>(window)] {
        if (window)
            window->close();
    });
    if (auto* slot = window->findChild<QQuickItem*>(QStringLiteral("markSlot")))
        new MarkSlotItem(slot);
    // Set before show() and the signal, so a slot on opened finds the new window and report
    // through the host.
    m_window = window;
    m_report = std::move(report);
    // Runs after the centring, so a place set by the application replaces the centred one.
    if (m_keepPlace)
        m_keepPlace(window);
    window->show();
    window->raise();
    window->requestActivate();
    Q_EMIT opened(window);
}

void ReportWindowHost::release()
{
    m_report.reset();
    if (QQuickWindow* window = m_window) {
        // Cleared first, so window() already reads null while close() runs its handlers. The
        // deletion waits for the event loop, because this call may come from one of the old
        // window's own handlers.
        m_window.clear();
        window->close();
        window->deleteLater();
    }
}

} // namespace Lumivane
