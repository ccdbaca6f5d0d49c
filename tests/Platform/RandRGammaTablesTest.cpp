#include "Linux/RandRGammaTables.h"

#include "Simulated/SimulatedEDID.h"
#include "common/PrivateXServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>
#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace Lumivane {
namespace {

using namespace std::chrono_literals;

// How long the tests that are not about a silent server let it take to answer. The program's own bound
// is short so that a hung server costs little; on a loaded machine a healthy one can take longer, so
// here the bound only guards against a hang.
constexpr std::chrono::milliseconds patientReplies = 60s;

// Asks until the answer is there; the bound only guards against a hang.
bool whenAnswered(const std::function<bool()>& condition)
{
    const auto until = std::chrono::steady_clock::now() + patientReplies;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TEST(RandRGammaTables, WithoutAnXServerReadsNothingAndRefusesChanges)
{
    for (const QByteArray& name : { QByteArray(), QByteArray("unix:path=/nonexistent/lumivane-x-socket") }) {
        SCOPED_TRACE(name.toStdString());
        RandRGammaTables tables(name);
        EXPECT_FALSE(tables.isAvailable());
        EXPECT_TRUE(tables.displayNumbers().empty());
        EXPECT_EQ(tables.capacity(1), 0);
        EXPECT_FALSE(tables.read(1, 256));
        EXPECT_FALSE(tables.write(1, GammaRamp { { 0.0f, 1.0f }, { 0.0f, 1.0f }, { 0.0f, 1.0f } }));
        EXPECT_FALSE(tables.screenRange(1));
    }
}

// Xvfb's one output drives a CRTC with a real 256-entry gamma table, so the tables are set and read
// back through the server as on a desktop.
class RandRGammaTablesOnXvfb : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (PrivateXServer::isInstalled())
            server = std::make_unique<PrivateXServer>();
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        if (!server)
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server->isRunning()) << server->errorString().toStdString();
        tables = std::make_unique<RandRGammaTables>(server->displayName(), patientReplies);
        const auto numbers = tables->displayNumbers();
        ASSERT_FALSE(numbers.empty());
        display = numbers.front();
    }

    static GammaRamp rampOf(int size, double redScale, double greenScale, double blueScale)
    {
        GammaRamp ramp;
        for (int k = 0; k < size; ++k) {
            const double x = static_cast<double>(k) / (size - 1);
            ramp.red.push_back(static_cast<float>(x * redScale));
            ramp.green.push_back(static_cast<float>(x * x * greenScale));
            ramp.blue.push_back(static_cast<float>(std::sqrt(x) * blueScale));
        }
        return ramp;
    }

    static void expectNear(const GammaRamp& actual, const GammaRamp& expected)
    {
        ASSERT_EQ(actual.red.size(), expected.red.size());
        ASSERT_EQ(actual.green.size(), expected.green.size());
        ASSERT_EQ(actual.blue.size(), expected.blue.size());
        // The server keeps 16-bit entries.
        constexpr double step = 0.5 / 65535.0 + 1e-7;
        for (std::size_t k = 0; k < expected.red.size(); ++k) {
            EXPECT_NEAR(actual.red[k], expected.red[k], step) << k;
            EXPECT_NEAR(actual.green[k], expected.green[k], step) << k;
            EXPECT_NEAR(actual.blue[k], expected.blue[k], step) << k;
        }
    }

    static inline std::unique_ptr<PrivateXServer> server;
    std::unique_ptr<RandRGammaTables> tables;
    std::uint32_t display = 0;
};

TEST_F(RandRGammaTablesOnXvfb, NamesTheOutputAndNumbersItByItsName)
{
    EXPECT_TRUE(tables->isAvailable());
    EXPECT_EQ(tables->capacity(display), 256);
    const auto range = tables->screenRange(display);
    ASSERT_TRUE(range);
    EXPECT_FALSE(range->name.isEmpty());
    EXPECT_EQ(range->potentialHeadroom, 1.0);
    // Xvfb's output has no DRM connector behind it.
    EXPECT_EQ(display, RandRGammaTables::numberForOutputName(range->name.toUtf8()));
}

// Each test opens a connection of its own just after the test before closed its one, so the server
// must take a new client at once, however short the gap.
TEST_F(RandRGammaTablesOnXvfb, AConnectionOpenedJustAfterAnotherClosedFindsTheOutput)
{
    tables.reset();
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        RandRGammaTables next(server->displayName(), patientReplies);
        EXPECT_TRUE(next.isAvailable());
        EXPECT_EQ(next.displayNumbers(), std::vector<std::uint32_t> { display });
    }
}

TEST_F(RandRGammaTablesOnXvfb, SetsReadsBackAndRestoresTheTables)
{
    const auto original = tables->read(display, tables->capacity(display));
    ASSERT_TRUE(original);
    ASSERT_EQ(original->red.size(), 256u);

    const GammaRamp dimmed = rampOf(256, 0.5, 0.4, 0.3);
    ASSERT_TRUE(tables->write(display, dimmed));
    const auto readBack = tables->read(display, 256);
    ASSERT_TRUE(readBack);
    expectNear(*readBack, dimmed);

    // Fewer entries asked for than the table holds: the first ones.
    const auto firstEight = tables->read(display, 8);
    ASSERT_TRUE(firstEight);
    EXPECT_EQ(firstEight->red.size(), 8u);
    EXPECT_EQ(firstEight->red[7], readBack->red[7]);

    // What was read goes back exactly.
    ASSERT_TRUE(tables->write(display, *original));
    EXPECT_EQ(tables->read(display, 256), original);
}

TEST_F(RandRGammaTablesOnXvfb, SaturatesEntriesOutsideZeroToOne)
{
    GammaRamp ramp = rampOf(256, 2.0, 1.0, 1.0);
    ramp.green[10] = -0.5f;
    ramp.blue[20] = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(tables->write(display, ramp));
    const auto readBack = tables->read(display, 256);
    ASSERT_TRUE(readBack);
    EXPECT_EQ(readBack->red[255], 1.0f);
    EXPECT_EQ(readBack->red[200], 1.0f);
    EXPECT_NEAR(readBack->red[100], 200.0 / 255.0, 1e-4);
    EXPECT_EQ(readBack->green[10], 0.0f);
    EXPECT_EQ(readBack->blue[20], 0.0f);
}

TEST_F(RandRGammaTablesOnXvfb, RefusesTablesOfAnotherSizeAndUnknownDisplays)
{
    const GammaRamp good = rampOf(256, 1.0, 1.0, 1.0);
    GammaRamp unequal = good;
    unequal.blue.pop_back();

    EXPECT_FALSE(tables->write(display, rampOf(100, 1.0, 1.0, 1.0)));
    EXPECT_FALSE(tables->write(display, rampOf(1024, 1.0, 1.0, 1.0)));
    EXPECT_FALSE(tables->write(display, unequal));
    EXPECT_FALSE(tables->write(display, GammaRamp {}));

    const std::uint32_t unknown = display + 1;
    EXPECT_EQ(tables->capacity(unknown), 0);
    EXPECT_FALSE(tables->read(unknown, 256));
    EXPECT_FALSE(tables->write(unknown, good));
    EXPECT_FALSE(tables->screenRange(unknown));

    // The connection survives the refusals.
    EXPECT_TRUE(tables->write(display, good));
}

// What another client changes in the outputs is seen at the next call, though the outputs are kept
// between calls.
TEST_F(RandRGammaTablesOnXvfb, FollowsChangesOfTheOutputs)
{
    ASSERT_EQ(tables->capacity(display), 256);
    xcb_connection_t* other = xcb_connect(server->displayName().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    using Resources = xcb_randr_get_screen_resources_current_reply_t;
    const std::unique_ptr<Resources, decltype(&std::free)> resources(
        xcb_randr_get_screen_resources_current_reply(
            other, xcb_randr_get_screen_resources_current(other, root), nullptr),
        &std::free);
    ASSERT_TRUE(resources);
    ASSERT_GT(xcb_randr_get_screen_resources_current_crtcs_length(resources.get()), 0);
    const xcb_randr_crtc_t crtc = xcb_randr_get_screen_resources_current_crtcs(resources.get())[0];
    const std::unique_ptr<xcb_randr_get_crtc_info_reply_t, decltype(&std::free)> info(
        xcb_randr_get_crtc_info_reply(
            other, xcb_randr_get_crtc_info(other, crtc, resources->config_timestamp), nullptr),
        &std::free);
    ASSERT_TRUE(info);
    const std::vector<xcb_randr_output_t> outputs(xcb_randr_get_crtc_info_outputs(info.get()),
        xcb_randr_get_crtc_info_outputs(info.get()) + xcb_randr_get_crtc_info_outputs_length(info.get()));

    const auto setCrtc = [&](xcb_randr_mode_t mode, const std::vector<xcb_randr_output_t>& driven) {
        const std::unique_ptr<xcb_randr_set_crtc_config_reply_t, decltype(&std::free)> set(
            xcb_randr_set_crtc_config_reply(other,
                xcb_randr_set_crtc_config(other, crtc, XCB_CURRENT_TIME, XCB_CURRENT_TIME, info->x, info->y,
                    mode, info->rotation, static_cast<std::uint32_t>(driven.size()), driven.data()),
                nullptr),
            &std::free);
        return set && set->status == XCB_RANDR_SET_CONFIG_SUCCESS;
    };
    // The change event reaches the tables' connection a moment after the other client's reply.
    if (!setCrtc(XCB_NONE, {})) {
        xcb_disconnect(other);
        GTEST_SKIP() << "this server cannot switch its CRTC off";
    }
    EXPECT_TRUE(whenAnswered([this] { return tables->displayNumbers().empty(); }));
    EXPECT_EQ(tables->capacity(display), 0);

    ASSERT_TRUE(setCrtc(info->mode, outputs));
    EXPECT_TRUE(
        whenAnswered([this] { return tables->displayNumbers() == std::vector<std::uint32_t> { display }; }));
    EXPECT_TRUE(tables->write(display, rampOf(256, 1.0, 1.0, 1.0)));
    xcb_disconnect(other);
}

// A driver that names its outputs its own way and sets no connector id: the output is found by the EDID
// it shows, under the number of the connector whose monitor sent that EDID, and its tables are set there.
TEST_F(RandRGammaTablesOnXvfb, AnOutputIsFoundByItsMonitorsEDIDWhenItsNameSpellsNoConnector)
{
    const QByteArray edid = SimulatedEDID::make(0x10AC, 0x4001, 0x5001, QStringLiteral("Office 24"));
    QTemporaryDir drm;
    ASSERT_TRUE(drm.isValid());
    for (const auto& [name, status, id, sent] :
        { std::tuple { "card0-HDMI-A-1", "connected\n", "42\n", edid },
            std::tuple { "card0-DP-1", "connected\n", "43\n",
                SimulatedEDID::make(0x10AC, 0x4002, 0x5002, QStringLiteral("Studio 27")) } }) {
        const QDir connector(drm.filePath(QLatin1String(name)));
        ASSERT_TRUE(connector.mkpath(QStringLiteral(".")));
        for (const auto& [file, text] : { std::pair { "status", QByteArray(status) },
                 std::pair { "connector_id", QByteArray(id) }, std::pair { "edid", sent } }) {
            QFile out(connector.filePath(QLatin1String(file)));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(text);
        }
    }

    // The driver's part: the output shows its monitor's EDID.
    xcb_connection_t* driver = xcb_connect(server->displayName().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(driver));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(driver)).data->root;
    const std::unique_ptr<xcb_randr_get_screen_resources_current_reply_t, decltype(&std::free)> resources(
        xcb_randr_get_screen_resources_current_reply(
            driver, xcb_randr_get_screen_resources_current(driver, root), nullptr),
        &std::free);
    ASSERT_TRUE(resources);
    ASSERT_GT(xcb_randr_get_screen_resources_current_outputs_length(resources.get()), 0);
    const xcb_randr_output_t output = xcb_randr_get_screen_resources_current_outputs(resources.get())[0];
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(driver, xcb_intern_atom(driver, 0, 4, "EDID"), nullptr), &std::free);
    ASSERT_TRUE(atom);
    const auto shown = [&](const QByteArray& bytes) {
        const xcb_void_cookie_t cookie = bytes.isEmpty()
            ? xcb_randr_delete_output_property_checked(driver, output, atom->atom)
            : xcb_randr_change_output_property_checked(driver, output, atom->atom, XCB_ATOM_INTEGER, 8,
                XCB_PROP_MODE_REPLACE, static_cast<std::uint32_t>(bytes.size()), bytes.constData());
        xcb_generic_error_t* error = xcb_request_check(driver, cookie);
        std::free(error);
        return error == nullptr;
    };
    ASSERT_TRUE(shown(edid));

    RandRGammaTables found(server->displayName(), patientReplies, drm.path());
    EXPECT_EQ(found.displayNumbers(), std::vector<std::uint32_t> { 42u });
    EXPECT_EQ(found.capacity(42), 256);
    const auto original = found.read(42, 256);
    const GammaRamp dimmed = rampOf(256, 0.4, 0.4, 0.4);
    EXPECT_TRUE(found.write(42, dimmed));
    if (const auto readBack = tables->read(display, 256))
        expectNear(*readBack, dimmed);
    else
        ADD_FAILURE() << "the tables could not be read back";
    EXPECT_FALSE(found.write(43, dimmed)) << "the other connector's monitor is not on this server";
    if (original) {
        EXPECT_TRUE(found.write(42, *original));
    }

    EXPECT_TRUE(shown({}));
    xcb_disconnect(driver);
}

// Keeps the server from answering anyone else while it lives: another client holds it with a grab,
// or the server's process is stopped.
class Unresponsive
{
public:
    enum class Way
    {
        grab,
        stop,
    };

    Unresponsive(const PrivateXServer& server, Way way)
        : m_way(way)
        , m_pid(static_cast<pid_t>(server.processId()))
    {
        if (m_way == Way::stop) {
            ::kill(m_pid, SIGSTOP);
            return;
        }
        m_holder = xcb_connect(server.displayName().constData(), nullptr);
        xcb_grab_server(m_holder);
        // Once the reply is here, the grab is in force.
        std::free(xcb_get_input_focus_reply(m_holder, xcb_get_input_focus(m_holder), nullptr));
    }
    ~Unresponsive() { release(); }

    Unresponsive(const Unresponsive&) = delete;
    Unresponsive& operator=(const Unresponsive&) = delete;

    void release()
    {
        if (m_way == Way::stop && m_pid > 0) {
            ::kill(m_pid, SIGCONT);
            m_pid = 0;
        }
        if (m_holder) {
            xcb_ungrab_server(m_holder);
            std::free(xcb_get_input_focus_reply(m_holder, xcb_get_input_focus(m_holder), nullptr));
            xcb_disconnect(m_holder);
            m_holder = nullptr;
        }
    }

private:
    Way m_way;
    pid_t m_pid = 0;
    xcb_connection_t* m_holder = nullptr;
};

TEST_F(RandRGammaTablesOnXvfb, AServerThatDoesNotAnswerReadsAsNothing)
{
    const GammaRamp good = rampOf(256, 1.0, 1.0, 1.0);
    for (const auto way : { Unresponsive::Way::grab, Unresponsive::Way::stop }) {
        SCOPED_TRACE(way == Unresponsive::Way::grab ? "grabbed by another client" : "stopped");
        // One set of tables per call, each connected with its outputs and table size known, so that
        // every call really waits on the server.
        RandRGammaTables reading(server->displayName(), 200ms);
        RandRGammaTables writing(server->displayName(), 200ms);
        // A set whose first answers came late on a loaded machine asks again a little later.
        for (RandRGammaTables* connected : { &reading, &writing })
            ASSERT_TRUE(whenAnswered([&] { return connected->capacity(display) == 256; }));

        Unresponsive unresponsive(*server, way);
        struct Outcome
        {
            std::optional<GammaRamp> read;
            bool written = true;
            bool connected = true;
        };
        auto outcome = std::async(std::launch::async, [&] {
            RandRGammaTables unconnected(server->displayName(), 200ms);
            return Outcome { reading.read(display, 256), writing.write(display, good),
                unconnected.isAvailable() };
        });
        // Only a guard against a hang; the calls come back long before.
        const bool returned = outcome.wait_for(20s) == std::future_status::ready;
        unresponsive.release();
        EXPECT_TRUE(returned) << "the calls waited on the server without bound";
        const Outcome got = outcome.get();
        EXPECT_FALSE(got.read);
        EXPECT_FALSE(got.written);
        EXPECT_FALSE(got.connected);

        // Once the server answers again, a later call connects anew.
        EXPECT_TRUE(whenAnswered([&] { return writing.write(display, good); }));
    }
}

} // namespace
} // namespace Lumivane
