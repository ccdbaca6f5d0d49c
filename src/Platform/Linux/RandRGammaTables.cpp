#include "RandRGammaTables.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace Lumivane {

namespace {

struct FreeDeleter
{
    void operator()(void* pointer) const { std::free(pointer); }
};

// xcb hands out replies and errors allocated with malloc.
template<typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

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

class RandRGammaTables::Session
{
public:
    std::unique_ptr<xcb_connection_t, ConnectionDeleter> connection;
    // RandR 1.3 reads the screen's resources without probing the outputs again.
    bool hasCurrentResources = false;
    xcb_atom_t connectorIdAtom = XCB_ATOM_NONE;

    xcb_connection_t* get() const { return connection.get(); }
};

struct RandRGammaTables::Output
{
    std::uint32_t number = 0;
    xcb_randr_crtc_t crtc = XCB_NONE;
    QString name;
};

RandRGammaTables::RandRGammaTables(QByteArray displayName)
    : m_displayName(std::move(displayName))
{ }

RandRGammaTables::~RandRGammaTables() = default;

QByteArray RandRGammaTables::sessionDisplay()
{
    if (qgetenv("XDG_SESSION_TYPE") == "wayland" || !qgetenv("WAYLAND_DISPLAY").isEmpty())
        return {};
    return qgetenv("DISPLAY");
}

std::uint32_t RandRGammaTables::numberForOutputName(QByteArrayView name)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

RandRGammaTables::Session* RandRGammaTables::session() const
{
    if (m_session && !xcb_connection_has_error(m_session->get()))
        return m_session.get();
    m_session.reset();
    if (m_displayName.isEmpty())
        return nullptr;

    auto next = std::make_unique<Session>();
    next->connection.reset(xcb_connect(m_displayName.constData(), nullptr));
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

    m_session = std::move(next);
    return m_session.get();
}

std::vector<RandRGammaTables::Output> RandRGammaTables::outputs(Session& session) const
{
    xcb_connection_t* c = session.get();
    std::vector<Output> found;
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(c)); roots.rem; xcb_screen_next(&roots)) {
        const xcb_window_t root = roots.data->root;
        xcb_generic_error_t* error = nullptr;
        const xcb_randr_output_t* ids = nullptr;
        int count = 0;
        xcb_timestamp_t configTimestamp = XCB_CURRENT_TIME;
        Reply<xcb_randr_get_screen_resources_current_reply_t> current;
        Reply<xcb_randr_get_screen_resources_reply_t> probed;
        if (session.hasCurrentResources) {
            current = adopt(xcb_randr_get_screen_resources_current_reply(
                                c, xcb_randr_get_screen_resources_current(c, root), &error),
                error);
            if (!current)
                continue;
            ids = xcb_randr_get_screen_resources_current_outputs(current.get());
            count = xcb_randr_get_screen_resources_current_outputs_length(current.get());
            configTimestamp = current->config_timestamp;
        } else {
            probed = adopt(
                xcb_randr_get_screen_resources_reply(c, xcb_randr_get_screen_resources(c, root), &error),
                error);
            if (!probed)
                continue;
            ids = xcb_randr_get_screen_resources_outputs(probed.get());
            count = xcb_randr_get_screen_resources_outputs_length(probed.get());
            configTimestamp = probed->config_timestamp;
        }

        for (int i = 0; i < count; ++i) {
            const auto info = adopt(xcb_randr_get_output_info_reply(
                                        c, xcb_randr_get_output_info(c, ids[i], configTimestamp), &error),
                error);
            if (!info)
                continue;
            const QByteArrayView name(
                reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                xcb_randr_get_output_info_name_length(info.get()));
            Output output { numberForOutputName(name), info->crtc, QString::fromUtf8(name) };
            if (session.connectorIdAtom != XCB_ATOM_NONE) {
                const auto property = adopt(xcb_randr_get_output_property_reply(c,
                                                xcb_randr_get_output_property(c, ids[i],
                                                    session.connectorIdAtom, XCB_ATOM_ANY, 0, 1, 0, 0),
                                                &error),
                    error);
                if (property && property->format == 32 && property->num_items >= 1
                    && xcb_randr_get_output_property_data_length(property.get()) >= 4) {
                    output.number = *reinterpret_cast<const std::uint32_t*>(
                        xcb_randr_get_output_property_data(property.get()));
                }
            }
            found.push_back(std::move(output));
        }
    }
    return found;
}

std::optional<RandRGammaTables::Output> RandRGammaTables::findOutput(
    Session& session, std::uint32_t display) const
{
    for (Output& output : outputs(session)) {
        if (output.number == display && output.crtc != XCB_NONE)
            return std::move(output);
    }
    return std::nullopt;
}

std::vector<std::uint32_t> RandRGammaTables::displayNumbers() const
{
    const std::lock_guard lock(m_mutex);
    std::vector<std::uint32_t> numbers;
    if (Session* s = session()) {
        for (const Output& output : outputs(*s)) {
            if (output.crtc != XCB_NONE
                && std::find(numbers.begin(), numbers.end(), output.number) == numbers.end())
                numbers.push_back(output.number);
        }
    }
    return numbers;
}

bool RandRGammaTables::isAvailable() const
{
    const std::lock_guard lock(m_mutex);
    return session() != nullptr;
}

int RandRGammaTables::capacity(std::uint32_t display) const
{
    const std::lock_guard lock(m_mutex);
    Session* s = session();
    if (!s)
        return 0;
    const auto output = findOutput(*s, display);
    if (!output)
        return 0;
    xcb_generic_error_t* error = nullptr;
    const auto size = adopt(xcb_randr_get_crtc_gamma_size_reply(
                                s->get(), xcb_randr_get_crtc_gamma_size(s->get(), output->crtc), &error),
        error);
    return size ? size->size : 0;
}

std::optional<GammaRamp> RandRGammaTables::read(std::uint32_t display, int capacity) const
{
    const std::lock_guard lock(m_mutex);
    Session* s = session();
    if (!s || capacity <= 0)
        return std::nullopt;
    const auto output = findOutput(*s, display);
    if (!output)
        return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    const auto gamma = adopt(
        xcb_randr_get_crtc_gamma_reply(s->get(), xcb_randr_get_crtc_gamma(s->get(), output->crtc), &error),
        error);
    if (!gamma)
        return std::nullopt;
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
    Session* s = session();
    if (!s)
        return false;
    const auto output = findOutput(*s, display);
    if (!output)
        return false;
    xcb_generic_error_t* error = nullptr;
    const auto size = adopt(xcb_randr_get_crtc_gamma_size_reply(
                                s->get(), xcb_randr_get_crtc_gamma_size(s->get(), output->crtc), &error),
        error);
    // The server takes tables of exactly the CRTC's size and nothing else.
    const std::size_t length = ramp.red.size();
    if (!size || size->size == 0 || length != size->size || ramp.green.size() != length
        || ramp.blue.size() != length)
        return false;

    const auto red = toWords(ramp.red);
    const auto green = toWords(ramp.green);
    const auto blue = toWords(ramp.blue);
    const auto cookie = xcb_randr_set_crtc_gamma_checked(
        s->get(), output->crtc, size->size, red.data(), green.data(), blue.data());
    Reply<xcb_generic_error_t> failure(xcb_request_check(s->get(), cookie));
    return !failure;
}

void RandRGammaTables::restoreSystemColours()
{
    // X keeps no colour settings of its own to go back to.
}

std::optional<ScreenRange> RandRGammaTables::screenRange(std::uint32_t display) const
{
    const std::lock_guard lock(m_mutex);
    Session* s = session();
    if (!s)
        return std::nullopt;
    const auto output = findOutput(*s, display);
    if (!output)
        return std::nullopt;
    // X11 outputs are standard range: RandR tables stop at 1.
    return ScreenRange { output->name, 1.0 };
}

} // namespace Lumivane
