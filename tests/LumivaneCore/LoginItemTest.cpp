#include "LumivaneCore/LoginItem.h"

#include "LumivaneCore/FlightRecorder.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "common/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Lumivane;
using namespace Lumivane::Testing;
using State = LoginItemService::State;

namespace {

class LoginItemTest : public testing::Test
{
protected:
    void SetUp() override { qputenv("LUMIVANE_SUPPORT_DIR", folder.path().toUtf8()); }
    void TearDown() override { qunsetenv("LUMIVANE_SUPPORT_DIR"); }

    QStringList diagnostics()
    {
        FlightRecorder::shared().flush();
        return QString::fromUtf8(readFile(folder.filePath(QStringLiteral("diagnostics.jsonl"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir folder;
    SimulatedPlatform platform;
};

} // namespace

TEST_F(LoginItemTest, MapsTheServiceState)
{
    const std::vector<std::pair<State, LoginItem::Status>> cases {
        { State::Registered, LoginItem::Status::enabled },
        { State::RequiresApproval, LoginItem::Status::blockedBySystem },
        { State::NotRegistered, LoginItem::Status::disabled },
        { State::NotFound, LoginItem::Status::disabled },
    };
    for (const auto& [state, status] : cases) {
        platform.simulatedLoginItems().setState(state);
        EXPECT_EQ(LoginItem::status(platform), status);
        EXPECT_EQ(LoginItem::isOn(LoginItem::status(platform)), status == LoginItem::Status::enabled);
    }
}

TEST_F(LoginItemTest, ChangesOnlyWhatIsNotAlreadySoAndRecordsEachChange)
{
    struct Case
    {
        State from;
        bool on;
        bool changes;
    };
    const std::vector<Case> cases {
        { State::Registered, true, false },
        { State::NotRegistered, false, false },
        { State::NotRegistered, true, true },
        { State::Registered, false, true },
        { State::RequiresApproval, true, true },
        { State::RequiresApproval, false, true },
        { State::NotFound, true, true },
        { State::NotFound, false, true },
    };
    int expectedLines = 0;
    for (const Case& c : cases) {
        SimulatedLoginItemService& service = platform.simulatedLoginItems();
        service.setState(c.from);
        const int requests = service.requests();
        EXPECT_NO_THROW(LoginItem::set(platform, c.on));
        EXPECT_EQ(service.requests() - requests, c.changes ? 1 : 0) << int(c.from) << c.on;
        expectedLines += c.changes ? 1 : 0;
        const QStringList lines = diagnostics();
        ASSERT_EQ(lines.size(), expectedLines);
        if (c.changes) {
            EXPECT_TRUE(lines.last().contains(
                QStringLiteral("\"enabled\":\"%1\",\"event\":\"login-item\"").arg(c.on ? "true" : "false")))
                << lines.last().toStdString();
        }
    }
}

TEST_F(LoginItemTest, ARefusalIsThrownAndNotRecorded)
{
    platform.simulatedLoginItems().setRefusal(QStringLiteral("The autostart folder is read-only."));
    try {
        LoginItem::set(platform, true);
        FAIL() << "no error";
    } catch (const LoginItem::Error& error) {
        EXPECT_STREQ(error.what(), "The autostart folder is read-only.");
    }
    EXPECT_EQ(LoginItem::status(platform), LoginItem::Status::disabled);
    EXPECT_TRUE(diagnostics().isEmpty());
}
