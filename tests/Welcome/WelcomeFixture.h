#pragma once

#include "Lumivane/AppTestSupport.h"
#include "Platform/Simulated/SimulatedScene.h"
#include "Settings/SettingsModelFixture.h"
#include "Welcome/WelcomeView.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <chrono>
#include <memory>

namespace Lumivane::Testing {

// The walkthrough's view over the simulated machine, with a helper whose runs the test answers and
// records, and hooks that note what the view asked of its window.
class WelcomeFixture : public SettingsModelFixture
{
protected:
    enum class Scene
    {
        none,
        // The default scene: one monitor refuses DDC/CI.
        withStuck,
        // The default scene without the monitor that refuses.
        allControllable,
    };

    void TearDown() override
    {
        view.reset();
        // Hides of the saved stamp and waits still asleep end, so that nothing waits when the test goes.
        platform.virtualClock().advance(std::chrono::seconds(10));
        drainEvents();
        qunsetenv("LUMIVANE_SUPPORT_DIR");
    }

    void setScene(Scene scene)
    {
        if (scene == Scene::none)
            return;
        QJsonObject json = SimulatedScene::defaultScene();
        if (scene == Scene::allControllable) {
            QJsonArray monitors;
            for (const QJsonValue& monitor : json.value(QStringLiteral("monitors")).toArray()) {
                if (!monitor.toObject().contains(QStringLiteral("fault")))
                    monitors.append(monitor);
            }
            json.insert(QStringLiteral("monitors"), monitors);
        }
        ASSERT_EQ(SimulatedScene::apply(json, platform), std::nullopt);
        QCoro::waitFor(model.refresh(true, true));
    }

    void makeView(WelcomePage start = WelcomePage::welcome)
    {
        view = std::make_unique<WelcomeView>(
            WelcomeView::Services { model, platform, platform.virtualClock(), recorder, notifications },
            InputAccessHelper(location, runner(), stillSafe), start,
            WelcomeView::Hooks {
                .finish = [this] { said.append(QStringLiteral("finish")); },
                .openSettings = [this] { said.append(QStringLiteral("openSettings")); },
                .openURL = [this](const QUrl& url) { said.append(url.toString()); },
                .stepAside =
                    [this](std::function<void()> action) {
                        said.append(QStringLiteral("stepAside"));
                        action();
                    },
                .copyText = [this](const QString& text) { said.append(QStringLiteral("copy:") + text); },
                .trayShown = [this] { return tray; },
            });
    }

    // Answers with `answer` and notes each run.
    InputAccessHelper::Runner runner()
    {
        return
            [this](QString program, QStringList arguments) -> QCoro::Task<InputAccessHelper::ProcessResult> {
                runs.append(QStringList { program } + arguments);
                co_return answer;
            };
    }

    QStringList events()
    {
        recorder.flush();
        return eventNames(diagnostics(folder.path()));
    }

    InputAccessHelper::Location location { QStringLiteral("/usr/libexec/lumivane/lumivane-input-access"),
        QStringLiteral("/usr/bin/pkexec"), true };
    // The helper above is a name only: the file system is not asked about it.
    InputAccessHelper::Guard stillSafe = [](const QString&) { return true; };
    InputAccessHelper::ProcessResult answer { true, 0, {} };
    QList<QStringList> runs;
    QStringList said;
    // Whether the desktop shows a tray, as the view asks it.
    bool tray = true;
    std::unique_ptr<WelcomeView> view;
};

} // namespace Lumivane::Testing
