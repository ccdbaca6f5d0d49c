#pragma once

#include "AppModel/AppModel.h"
#include "LumivaneCore/ProductConfiguration.h"
#include "ReportConfig.h"
#include "ReportPhase.h"
#include "ReportServices.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

namespace Lumivane {

class FlightRecorder;
class ReportDraft;
class ReportModel;

// Holds the one report window and the product's side of a report: the endpoint and addresses from the
// product configuration, the consent kept in the settings, the install id and the diagnostics, and the
// draft that outlives each window. Main thread.
class ReportWindowHost final : public QObject
{
    Q_OBJECT

public:
    static constexpr QSize size { 580, 500 };

    // Called with each new window before it shows, so that the application can put it where it was.
    using KeepPlace = std::function<void(QWindow* window)>;

    ReportWindowHost(QQmlEngine& engine, KeepPlace keepPlace, ProductConfiguration product,
        ReportServices services, FlightRecorder& recorder, QObject* parent = nullptr);
    ~ReportWindowHost() override;

    // The application's model: the consent and the log lock's line come from its settings. None: the
    // consent reads off and is stored nowhere.
    void setModel(AppModel* model) { m_model = model; }
    // A text for the next editor that opens empty (the launch's "--report-text").
    void setReviewText(std::optional<QString> text) { m_reviewText = std::move(text); }
    std::optional<QString> reviewText() const { return m_reviewText; }

    // Brings a visible window forward; otherwise (or with a preview, a phase to show at once) makes a
    // new window with a new report, holding the draft's text (none for a preview).
    void show(std::optional<ReportPhase> preview = std::nullopt);

    // Unsent text (the draft's, also after its window closed) or a send that has not landed.
    bool holdsUnsentWork() const;

    ReportConfig config() const;
    QQuickWindow* window() const { return m_window; }
    ReportModel* model() const { return m_report.get(); }
    ReportDraft& draft() const { return *m_draft; }

Q_SIGNALS:
    void holdsUnsentWorkChanged(bool holds);
    // The window could not be made; the reason is the view's error.
    void failed(const QString& reason);
    void opened(QQuickWindow* window);

private:
    void release();

    QQmlEngine& m_engine;
    const KeepPlace m_keepPlace;
    const ProductConfiguration m_product;
    const ReportServices m_services;
    FlightRecorder& m_recorder;
    const std::shared_ptr<ReportDraft> m_draft;
    QPointer<AppModel> m_model;
    std::optional<QString> m_reviewText;
    QPointer<QQuickWindow> m_window;
    std::shared_ptr<ReportModel> m_report;
};

} // namespace Lumivane
