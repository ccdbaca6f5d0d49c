#include "RandRGammaTables.h"

#include "DrmDisplayID.h"
#include "XcbWait.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace Lumivane {

namespace {

template<typename T>
using Reply = XcbReply<T>;

template<typename T>
Reply<T> adopt(T* reply, xcb_generic_error_t* error)
{
    std::free(error);
    return Reply<T>(reply);
}

struct ConnectionDeleter
{
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

float toFloat(std::uint16_t value)
{
    return static_cast<float>(value / 65535.0);
}

// RandR tables are 16-bit: values above 1 saturate, and what is not a number goes to 0.
std::uint16_t toWord(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 65535;
    return static_cast<std::uint16_t>(std::lround(static_cast<double>(value) * 65535.0));
}

std::vector<std::uint16_t> toWords(const std::vector<float>& table)
{
    std::vector<std::uint16_t> words(table.size());
    std::transform(table.begin(), table.end(), words.begin(), toWord);
    return words;
}

std::vector<float> toFloats(const std::uint16_t* words, int length, int count)
{
    std::vector<float> table(static_cast<std::size_t>(std::clamp(count, 0, length)));
    std::transform(words, words + table.size(), table.begin(), toFloat);
    return table;
}

} // namespace

struct RandRGammaTables::Output
{
    std::uint32_t number = 0;
    xcb_randr_crtc_t crtc = XCB_NONE;
    QString name;
    // Entries per channel of the CRTC's tables; 0 until asked.
    int gammaSize = 0;
};

class RandRGammaTables::Session
{
public:
    std::unique_ptr<xcb_connection_t, ConnectionDeleter> connection;
    // RandR 1.3 reads the screen's resources without probing the outputs again.
    bool hasCurrentResources = false;
    xcb_atom_t connectorIdAtom = XCB_ATOM_NONE;
    xcb_atom_t edidAtom = XCB_ATOM_NONE;
    // The outputs as last read; nothing until read and again after the server reported a change.
    std::optional<std::vector<Output>> outputs;
    // A reply did not come in time: what the connection holds now is out of step, so it is dropped.
    bool timedOut = false;
    Deadline timedOutAt {};

    xcb_connection_t* get() const { return connection.get(); }
    bool isUsable() const { return !timedOut && !xcb_connection_has_error(get()); }

    // Sets up a connection with everything this class needs of the server, waiting as long as that
    // takes; nothing when there is no usable server.
    static std::unique_ptr<Session> open(const QByteArray& displayName);

    // The reply to the request, waiting for it until the deadline; nothing when the server refused
    // the request, the connection broke or the deadline passed (timedOut then says so).
    template<typename T>
    Reply<T> await(unsigned int sequence, Deadline deadline);
    // Whether the server took a request that has no reply; nothing when that is not known in time.
    std::optional<bool> isAccepted(unsigned int sequence, Deadline deadline);
    // Takes in what the server sent meanwhile; any RandR change makes the outputs be read again.
    void takeEvents();
    // Reads the outputs of every screen; nothing when the server did not answer in time.
    std::optional<std::vector<Output>> readOutputs(Deadline deadline, const QString& drmClassFolder);
};

struct RandRGammaTables::Connecting
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::unique_ptr<Session> session;
};

std::unique_ptr<RandRGammaTables::Session> RandRGammaTables::Session::open(const QByteArray& displayName)
{
    auto next = std::make_unique<Session>();
    next->connection.reset(xcb_connect(displayName.constData(), nullptr));
    xcb_connection_t* c = next->get();
    if (xcb_connection_has_error(c))
        return nullptr;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
    if (!extension || !extension->present)
        return nullptr;
    xcb_generic_error_t* error = nullptr;
    const auto version
        = adopt(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 3), &error), error);
    // CRTC gamma came with RandR 1.2.
    if (!version || version->major_version != 1 || version->minor_version < 2)
        return nullptr;
    next->hasCurrentResources = version->minor_version >= 3;

    static constexpr char connectorId[] = "CONNECTOR_ID";
    const auto atom = adopt(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof(connectorId) - 1, connectorId), &error), error);
    if (atom)
        next->connectorIdAtom = atom->atom;
    static constexpr char edid[] = "EDID";
    const auto edidAtom
        = adopt(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof(edid) - 1, edid), &error), error);
    if (edidAtom)
        next->edidAtom = edidAtom->atom;

    // The server tells of every change to screens, CRTCs and outputs, so the outputs read once stay
    // good until then.
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(c)); roots.rem; xcb_screen_next(&roots)) {
        xcb_randr_select_input(c, roots.data->root,
            XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE
                | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
    if (xcb_flush(c) <= 0)
        return nullptr;
    return next;
}

template<typename T>
Reply<T> RandRGammaTables::Session::await(unsigned int sequence, Deadline deadline)
{
    if (!isUsable())
        return nullptr;
    XcbWaitResult result = xcbWait(get(), sequence, deadline);
    if (!result.completed && !xcb_connection_has_error(get())) {
        timedOut = true;
        timedOutAt = std::chrono::steady_clock::now();
    }
    return Reply<T>(static_cast<T*>(result.reply));
}

std::optional<bool> RandRGammaTables::Session::isAccepted(unsigned int sequence, Deadline deadline)
{
    // The reply to a later request comes after any error of this one.
    if (!await<xcb_get_input_focus_reply_t>(xcb_get_input_focus(get()).sequence, deadline))
        return std::nullopt;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(get(), sequence, &reply, &error))
        return std::nullopt;
    std::free(reply);
    const bool accepted = error == nullptr && !xcb_connection_has_error(get());
    std::free(error);
    return accepted;
}

void RandRGammaTables::Session::takeEvents()
{
    // Only RandR's change events are asked for; errors of requests without replies come here too
    // and are as good a reason to read the outputs again.
    while (xcb_generic_event_t* event = xcb_poll_for_event(get())) {
        std::free(event);
        outputs.reset();
    }
}

std::optional<std::vector<RandRGammaTables::Output>> RandRGammaTables::Session::readOutputs(
    Deadline deadline, const QString& drmClassFolder)
{
    xcb_connection_t* c = get();
    std::vector<Output> found;
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(c)); roots.rem; xcb_screen_next(&roots)) {
        const xcb_window_t root = roots.data->root;
        const xcb_randr_output_t* ids = nullptr;
        int count = 0;
        xcb_timestamp_t configTimestamp = XCB_CURRENT_TIME;
        Reply<xcb_randr_get_screen_resources_current_reply_t> current;
        Reply<xcb_randr_get_screen_resources_reply_t> probed;
        if (hasCurrentResources) {
            current = await<xcb_randr_get_screen_resources_current_reply_t>(
                xcb_randr_get_screen_resources_current(c, root).sequence, deadline);
            if (current) {
                ids = xcb_randr_get_screen_resources_current_outputs(current.get());
                count = xcb_randr_get_screen_resources_current_outputs_length(current.get());
                configTimestamp = current->config_timestamp;
            }
        } else {
            // A RandR 1.2 server has only the request that probes the outputs; the outputs are kept,
            // so it runs once per change, not once per call.
            probed = await<xcb_randr_get_screen_resources_reply_t>(
                xcb_randr_get_screen_resources(c, root).sequence, deadline);
            if (probed) {
                ids = xcb_randr_get_screen_resources_outputs(probed.get());
                count = xcb_randr_get_screen_resources_outputs_length(probed.get());
                configTimestamp = probed->config_timestamp;
            }
        }
        if (timedOut)
            return std::nullopt;

        // Every question goes out before the first answer is awaited: one round trip per screen.
        std::vector<unsigned int> infoRequests;
        std::vector<unsigned int> propertyRequests;
        std::vector<unsigned int> edidRequests;
        for (int i = 0; i < count; ++i) {
            infoRequests.push_back(xcb_randr_get_output_info(c, ids[i], configTimestamp).sequence);
            if (connectorIdAtom != XCB_ATOM_NONE) {
                propertyRequests.push_back(
                    xcb_randr_get_output_property(c, ids[i], connectorIdAtom, XCB_ATOM_ANY, 0, 1, 0, 0)
                        .sequence);
            }
            // EDID with every extension block the standard allows is 32 KiB, 8192 words.
            if (edidAtom != XCB_ATOM_NONE) {
                edidRequests.push_back(
                    xcb_randr_get_output_property(c, ids[i], edidAtom, XCB_ATOM_ANY, 0, 8192, 0, 0).sequence);
            }
        }
        std::vector<RandROutput> described;
        std::vector<Output> screen;
        for (int i = 0; i < count; ++i) {
            const auto info = await<xcb_randr_get_output_info_reply_t>(infoRequests[i], deadline);
            const auto property = propertyRequests.empty()
                ? nullptr
                : await<xcb_randr_get_output_property_reply_t>(propertyRequests[i], deadline);
            const auto edid = edidRequests.empty()
                ? nullptr
                : await<xcb_randr_get_output_property_reply_t>(edidRequests[i], deadline);
            if (timedOut)
                return std::nullopt;
            if (!info)
                continue;
            const QByteArray name(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                xcb_randr_get_output_info_name_length(info.get()));
            RandROutput output { name, std::nullopt, info->connection == XCB_RANDR_CONNECTION_CONNECTED };
            if (property && property->format == 32 && property->num_items >= 1
                && xcb_randr_get_output_property_data_length(property.get()) >= 4) {
                std::uint32_t id = 0;
                std::memcpy(&id, xcb_randr_get_output_property_data(property.get()), sizeof id);
                output.connectorID = id;
            }
            if (edid && edid->format == 8) {
                output.edid = QByteArray(
                    reinterpret_cast<const char*>(xcb_randr_get_output_property_data(edid.get())),
                    xcb_randr_get_output_property_data_length(edid.get()));
            }
            described.push_back(std::move(output));
            screen.push_back({ 0, info->crtc, QString::fromUtf8(name) });
        }
        const std::vector<std::uint32_t> numbers = randrDisplayIDs(described, drmClassFolder);
        for (std::size_t i = 0; i < screen.size(); ++i) {
            screen[i].number = numbers[i];
            found.push_back(std::move(screen[i]));
        }
    }
    return found;
}

RandRGammaTables::RandRGammaTables(
    QByteArray displayName, std::chrono::milliseconds replyTimeout, QString drmClassFolder)
    : m_displayName(std::move(displayName))
    , m_replyTimeout(replyTimeout)
    , m_drmClassFolder(std::move(drmClassFolder))
{ }

// A connection still being set up is left to its thread, which drops it when done.
RandRGammaTables::~RandRGammaTables() = default;

QByteArray RandRGammaTables::sessionDisplay()
{
    if (qgetenv("XDG_SESSION_TYPE") == "wayland" || !qgetenv("WAYLAND_DISPLAY").isEmpty())
        return {};
    return qgetenv("DISPLAY");
}

std::uint32_t RandRGammaTables::numberForOutputName(QByteArrayView name)
{
    return hashedDisplayID(name);
}

std::chrono::milliseconds RandRGammaTables::retryInterval() const
{
    // Long enough that a server that stopped answering costs a wait now and then, not at every call.
    return 4 * m_replyTimeout;
}

RandRGammaTables::Deadline RandRGammaTables::deadline() const
{
    return std::chrono::steady_clock::now() + m_replyTimeout;
}

RandRGammaTables::Session* RandRGammaTables::session(Deadline deadline) const
{
    if (m_session) {
        if (m_session->isUsable()) {
            m_session->takeEvents();
            return m_session.get();
        }
        if (m_session->timedOut)
            m_retryAfter = m_session->timedOutAt + retryInterval();
        m_session.reset();
    }
    if (m_displayName.isEmpty() || std::chrono::steady_clock::now() < m_retryAfter)
        return nullptr;

    // xcb sets a connection up with waits of its own that nothing bounds, so that runs on a thread
    // of its own; one that does not finish in time is awaited again by a later call, never doubled.
    if (!m_connecting) {
        auto connecting = std::make_shared<Connecting>();
        try {
            std::thread([connecting, name = m_displayName] {
                std::unique_ptr<Session> opened = Session::open(name);
                {
                    const std::lock_guard lock(connecting->mutex);
                    connecting->session = std::move(opened);
                    connecting->done = true;
                }
                connecting->finished.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            return nullptr;
        }
        m_connecting = std::move(connecting);
    }
    const std::shared_ptr<Connecting> connecting = m_connecting;
    std::unique_lock lock(connecting->mutex);
    if (!connecting->finished.wait_until(lock, deadline, [&connecting] { return connecting->done; })) {
        m_retryAfter = std::chrono::steady_clock::now() + retryInterval();
        return nullptr;
    }
    m_session = std::move(connecting->session);
    lock.unlock();
    m_connecting.reset();
    if (!m_session)
        m_retryAfter = std::chrono::steady_clock::now() + retryInterval();
    return m_session.get();
}

const RandRGammaTables::Output* RandRGammaTables::findOutput(
    Session& session, std::uint32_t display, Deadline deadline) const
{
    if (!session.outputs)
        session.outputs = session.readOutputs(deadline, m_drmClassFolder);
    if (!session.outputs)
        return nullptr;
    for (const Output& output : *session.outputs) {
        if (output.number == display && output.crtc != XCB_NONE)
            return &output;
    }
    return nullptr;
}

int RandRGammaTables::gammaSize(Session& session, std::uint32_t display, Deadline deadline) const
{
    const Output* output = findOutput(session, display, deadline);
    if (!output)
        return 0;
    if (output->gammaSize > 0)
        return output->gammaSize;
    const auto size = session.await<xcb_randr_get_crtc_gamma_size_reply_t>(
        xcb_randr_get_crtc_gamma_size(session.get(), output->crtc).sequence, deadline);
    if (!size) {
        // The CRTC may have gone; its change event may not have come yet.
        session.outputs.reset();
        return 0;
    }
    // Every output on one CRTC shares its tables.
    for (Output& other : *session.outputs) {
        if (other.crtc == output->crtc)
            other.gammaSize = size->size;
    }
    return size->size;
}

std::vector<std::uint32_t> RandRGammaTables::displayNumbers() const
{
    const std::lock_guard lock(m_mutex);
    const Deadline until = deadline();
    std::vector<std::uint32_t> numbers;
    Session* s = session(until);
    if (!s)
        return numbers;
    if (!s->outputs)
        s->outputs = s->readOutputs(until, m_drmClassFolder);
    if (!s->outputs)
        return numbers;
    for (const Output& output : *s->outputs) {
        if (output.crtc != XCB_NONE
            && std::find(numbers.begin(), numbers.end(), output.number) == numbers.end())
            numbers.push_back(output.number);
    }
    return numbers;
}

bool RandRGammaTables::isAvailable() const
{
    const std::lock_guard lock(m_mutex);
    return session(deadline()) != nullptr;
}

int RandRGammaTables::capacity(std::uint32_t display) const
{
    const std::lock_guard lock(m_mutex);
    const Deadline until = deadline();
    Session* s = session(until);
    return s ? gammaSize(*s, display, until) : 0;
}

std::optional<GammaRamp> RandRGammaTables::read(std::uint32_t display, int capacity) const
{
    const std::lock_guard lock(m_mutex);
    const Deadline until = deadline();
    Session* s = session(until);
    if (!s || capacity <= 0)
        return std::nullopt;
    const Output* output = findOutput(*s, display, until);
    if (!output)
        return std::nullopt;
    const auto gamma = s->await<xcb_randr_get_crtc_gamma_reply_t>(
        xcb_randr_get_crtc_gamma(s->get(), output->crtc).sequence, until);
    if (!gamma) {
        s->outputs.reset();
        return std::nullopt;
    }
    return GammaRamp {
        toFloats(xcb_randr_get_crtc_gamma_red(gamma.get()), xcb_randr_get_crtc_gamma_red_length(gamma.get()),
            capacity),
        toFloats(xcb_randr_get_crtc_gamma_green(gamma.get()),
            xcb_randr_get_crtc_gamma_green_length(gamma.get()), capacity),
        toFloats(xcb_randr_get_crtc_gamma_blue(gamma.get()),
            xcb_randr_get_crtc_gamma_blue_length(gamma.get()), capacity),
    };
}

bool RandRGammaTables::write(std::uint32_t display, const GammaRamp& ramp)
{
    const std::lock_guard lock(m_mutex);
    const Deadline until = deadline();
    Session* s = session(until);
    if (!s)
        return false;
    const int size = gammaSize(*s, display, until);
    // The server takes tables of exactly the CRTC's size and nothing else.
    const std::size_t length = ramp.red.size();
    if (size <= 0 || length != static_cast<std::size_t>(size) || ramp.green.size() != length
        || ramp.blue.size() != length)
        return false;
    const Output* output = findOutput(*s, display, until);
    if (!output)
        return false;

    const auto red = toWords(ramp.red);
    const auto green = toWords(ramp.green);
    const auto blue = toWords(ramp.blue);
    const auto cookie = xcb_randr_set_crtc_gamma_checked(
        s->get(), output->crtc, static_cast<std::uint16_t>(size), red.data(), green.data(), blue.data());
    const std::optional<bool> accepted = s->isAccepted(cookie.sequence, until);
    if (accepted == false)
        s->outputs.reset();
    return accepted.value_or(false);
}

void RandRGammaTables::restoreSystemColours()
{
    // X keeps no colour settings of its own to go back to.
}

std::optional<ScreenRange> RandRGammaTables::screenRange(std::uint32_t display) const
{
    const std::lock_guard lock(m_mutex);
    const Deadline until = deadline();
    Session* s = session(until);
    if (!s)
        return std::nullopt;
    const Output* output = findOutput(*s, display, until);
    if (!output)
        return std::nullopt;
    // X11 outputs are standard range: RandR tables stop at 1.
    return ScreenRange { output->name, 1.0 };
}

} // namespace Lumivane
