#include "Reports/ReportWindowHost.h"

#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/ProcessClock.h"
#include "Reports/ReportDraft.h"
#include "Panel/MarkSlotItem.h"
#include "Reports/ReportModel.h"
#include "common/QtWarnings.h"
#include "common/RunUntil.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Lumivane;
using namespace Lumivane::Testing;

namespace {

class ReportWindowHostTest : public testing::Test
{
protected:
    ReportWindowHostTest()
    {
        qputenv("LUMIVANE_SUPPORT_DIR", support.path().toUtf8());
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        product.reportEndpoint = QUrl(QStringLiteral("https://reports.example/report"));
        product.supportEmail = QStringLiteral("help@example.com");
    }
    ~ReportWindowHostTest() override
    {
        // Windows that a newer one replaced go at the next turn of the event loop; let it come.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qunsetenv("LUMIVANE_SUPPORT_DIR");
    }

    std::unique_ptr<ReportWindowHost> makeHost()
    {
        return std::make_unique<ReportWindowHost>(
            engine, [this](QWindow*) { ++kept; }, product, ReportServices {}, recorder);
    }

    // The item of that name in the window, none when there is none.
    static QQuickItem* find(QQuickWindow* window, const QString& name)
    {
        return window ? window->contentItem()->findChild<QQuickItem*>(name) : nullptr;
    }

    QTemporaryDir support;
    FlightRecorder recorder { processClock(), support.path() };
    QQmlEngine engine;
    ProductConfiguration product;
    int kept = 0;
};

} // namespace

TEST_F(ReportWindowHostTest, EveryPhaseDrawsWithoutAWarning)
{
    const QString file = QStringLiteral("/home/u/Desktop/Lumivane-report-2026-10-01-0712.txt");
    const std::optional<ReportPhase> phases[] = { std::nullopt, ReportPhase::sending(),
        ReportPhase::sent(QStringLiteral("R-7K3QXM")),
        ReportPhase::saved(file, QStringLiteral("<b>Orrewick</b> answered 500.")), ReportPhase::emailed(file),
        ReportPhase::failed(QStringLiteral("Could not reach Orrewick (refused).")) };
    for (const auto& phase : phases) {
        QtWarnings warnings;
        auto host = makeHost();
        host->show(phase);
        ASSERT_NE(host->window(), nullptr);
        // Drawn once, so that what the view draws is made and let go in order.
        bool drawn = false;
        QObject::connect(host->window(), &QQuickWindow::frameSwapped, [&drawn] { drawn = true; });
        EXPECT_TRUE(runUntil([&drawn] { return drawn; }));
        EXPECT_EQ(host->window()->title(), QStringLiteral("Report a Problem"));
        EXPECT_EQ(host->window()->size(), QSize(580, 500));
        EXPECT_NE(host->window()->findChild<MarkSlotItem*>(), nullptr);
        EXPECT_TRUE(QtWarnings::list().isEmpty()) << qPrintable(QtWarnings::list().join(QLatin1Char('\n')));
    }
    EXPECT_EQ(kept, 6);
}

TEST_F(ReportWindowHostTest, AVisibleWindowIsBroughtForwardAndAPreviewReplacesIt)
{
    auto host = makeHost();
    host->show();
    ReportModel* const first = host->model();
    first->setText(QStringLiteral("It flickers."));
    host->show();
    EXPECT_EQ(host->model(), first);
    EXPECT_EQ(kept, 1);

    // Closed, it comes back with the unsent text in a new report.
    host->window()->close();
    host->show();
    EXPECT_NE(host->model(), nullptr);
    EXPECT_EQ(host->model()->text(), QStringLiteral("It flickers."));
    EXPECT_EQ(host->model()->phase(), ReportPhase::writing());

    host->show(ReportPhase::sent(QStringLiteral("R-1")));
    EXPECT_EQ(host->model()->text(), QString());
    EXPECT_EQ(host->model()->phase(), ReportPhase::sent(QStringLiteral("R-1")));
    // The preview left the draft alone.
    EXPECT_EQ(host->draft().text(), QStringLiteral("It flickers."));
}

TEST_F(ReportWindowHostTest, TheLaunchTextGoesOnlyIntoAnEmptyEditor)
{
    auto host = makeHost();
    host->draft().setText(QStringLiteral("Half written"));
    host->setReviewText(QStringLiteral("From the command line"));
    host->show();
    EXPECT_EQ(host->model()->text(), QStringLiteral("Half written"));
    EXPECT_EQ(host->reviewText(), std::optional<QString>(QStringLiteral("From the command line")));

    host->window()->close();
    host->draft().setText({});
    host->show();
    EXPECT_EQ(host->model()->text(), QStringLiteral("From the command line"));
    EXPECT_EQ(host->draft().text(), QStringLiteral("From the command line"));
    EXPECT_FALSE(host->reviewText().has_value());
}

TEST_F(ReportWindowHostTest, UnsentTextCountsAsWorkAlsoAfterTheWindowCloses)
{
    auto host = makeHost();
    QSignalSpy changes(host.get(), &ReportWindowHost::holdsUnsentWorkChanged);
    host->show();
    EXPECT_FALSE(host->holdsUnsentWork());
    host->model()->setText(QStringLiteral("  "));
    EXPECT_FALSE(host->holdsUnsentWork());
    host->model()->setText(QStringLiteral("It flickers."));
    EXPECT_TRUE(host->holdsUnsentWork());
    host->window()->close();
    EXPECT_TRUE(host->holdsUnsentWork());
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].toBool(), true);
}

TEST_F(ReportWindowHostTest, WithoutTheModelTheConsentIsOffAndKeptNowhere)
{
    auto host = makeHost();
    const ReportConfig config = host->config();
    ASSERT_TRUE(config.consent.has_value());
    EXPECT_FALSE(config.consent->get());
    config.consent->set(true);
    EXPECT_FALSE(config.consent->get());
    EXPECT_EQ(config.supportEmail, std::optional<QString>(QStringLiteral("help@example.com")));
    EXPECT_FALSE(config.fallbackPage.has_value());
}
