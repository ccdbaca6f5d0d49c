/*
 * Lists audio devices and streams, and sets defaults, volume, mute and routes, by turning
 * PulseAudio's asynchronous C interface into blocking calls. A request goes through
 * Connection::transact(), which starts the loop thread, takes the loop lock and gets a ready
 * context, and then through run(), which starts one operation and sleeps until callbacks have
 * filled an answer object or the deadline passes. Requests and subscriptions share one context,
 * and a failed connection puts off the next attempt for both. Listeners are told of changes with
 * the loop lock held, and a request made on the loop's own thread fails at once.
 */
#include "PulseAudioSystem.h"

#include "PulseEvents.h"
#include "PulseProperties.h"
#include "PulseReconnect.h"

#include <QByteArray>
#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>
#include <pulse/timeval.h>

namespace Lumivane {

namespace {

// A missing list, a missing key and an empty value all give an empty string, which the callers
// take as unknown.
QString property(const pa_proplist* list, const char* key)
{
    const char* value = list ? pa_proplist_gets(list, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// The transport as a four-character code, from what the server knows of the device's hardware.
quint32 transportOf(const pa_proplist* list, const char* activePort)
{
    // Tested before the bus, so a virtual device counts as virtual whatever hardware properties it
    // also carries.
    const QString deviceClass = property(list, PA_PROP_DEVICE_CLASS);
    if (deviceClass == QLatin1String("abstract") || deviceClass == QLatin1String("filter"))
        return fourCharCode("virt");
    const QString bus = property(list, PA_PROP_DEVICE_BUS);
    if (bus == QLatin1String("bluetooth")
        || property(list, PA_PROP_DEVICE_API).startsWith(QLatin1String("bluez")))
        return fourCharCode("blue");
    if (bus == QLatin1String("usb"))
        return fourCharCode("usb ");
    if (bus == QLatin1String("firewire"))
        return fourCharCode("1394");
    if (bus == QLatin1String("pci") || bus == QLatin1String("platform") || bus == QLatin1String("isa")
        || property(list, PA_PROP_DEVICE_FORM_FACTOR) == QLatin1String("internal")) {
        // One built-in card can serve several connectors, so the active port decides:
        // "hdmi-output-0" gives "hdmi", while "analog-output-speaker" gives "bltn". The transport
        // of a device can therefore change when its port does.
        const QString port = QString::fromUtf8(activePort ? activePort : "").toLower();
        if (port.contains(QLatin1String("hdmi")))
            return fourCharCode("hdmi");
        if (port.contains(QLatin1String("displayport")))
            return fourCharCode("dprt");
        return fourCharCode("bltn");
    }
    // Zero stands for a transport that none of the properties settles.
    return 0;
}

// Pulse volumes may go above 100 %, and are read as they are: a level cut to 1 would be written back
// lower by the next step up.
std::optional<double> volumeOf(const pa_cvolume& volume)
{
    if (!pa_cvolume_valid(&volume))
        return std::nullopt;
    // The loudest channel stands for the whole device: with PA_VOLUME_NORM at 65536, channels of
    // 32768 and 65536 give 1.0, and a loudest channel of 98304 gives 1.5.
    return double(pa_cvolume_max(&volume)) / double(PA_VOLUME_NORM);
}

// Serves both pa_sink_info and pa_source_info, whose fields used here have the same names.
// Everything is copied out, because the info and its strings are valid only during the callback.
template<typename Info>
AudioDeviceInfo deviceFrom(const Info& info, bool output, bool running)
{
    AudioDeviceInfo device;
    device.id = info.index;
    device.isOutput = output;
    const QString description = QString::fromUtf8(info.description ? info.description : "");
    if (!description.isEmpty())
        device.name = description;
    device.transport = transportOf(info.proplist, info.active_port ? info.active_port->name : nullptr);
    const QString vendor = property(info.proplist, PA_PROP_DEVICE_VENDOR_ID);
    const QString product = property(info.proplist, PA_PROP_DEVICE_PRODUCT_ID);
    // Half an identifier would not name a model, so both parts are needed: "046d" and "0a44" give
    // "046d:0a44".
    if (!vendor.isEmpty() && !product.isEmpty())
        device.modelUID = vendor + QLatin1Char(':') + product;
    device.volume = volumeOf(info.volume);
    device.volumeSettable = device.volume.has_value();
    device.muted = info.mute != 0;
    device.muteSettable = true;
    // Only a port that is known to be unavailable makes a device not alive. A device without
    // ports, or with a port of unknown state, counts as alive.
    device.alive = !info.active_port || info.active_port->available != PA_PORT_AVAILABLE_NO;
    device.running = running;
    return device;
}

// Serves sink inputs and source outputs alike. The caller passes the device, since the two info
// types keep it in differently named fields.
template<typename Info>
AudioStreamInfo streamFrom(const Info& info, quint32 device)
{
    AudioStreamInfo stream;
    stream.id = info.index;
    stream.device = device;
    bool ok = false;
    const qlonglong pid = property(info.proplist, PA_PROP_APPLICATION_PROCESS_ID).toLongLong(&ok);
    // The process ID is text that the client supplied. Text that is no number, a value below 1 and
    // one above 2147483647 all become 0, so the narrowing cast cannot wrap.
    stream.pid = ok && pid > 0 && pid <= std::numeric_limits<qint32>::max() ? qint32(pid) : 0;
    stream.applicationID = property(info.proplist, PA_PROP_APPLICATION_ID);
    // Clients need not set an application ID, so the name of the program's binary stands in for
    // it.
    if (stream.applicationID.isEmpty())
        stream.applicationID = property(info.proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
    stream.applicationName = property(info.proplist, PA_PROP_APPLICATION_NAME);
    // A corked stream is paused. One that is not corked counts as running even while it plays
    // silence.
    stream.running = info.corked == 0;
    return stream;
}

// What a request's callbacks fill in. `done` is set once the server has answered in full.
struct Answer
{
    bool done = false;
    // Kept apart from `done`, since the server can also answer with a failure; run() needs both to
    // be true.
    bool ok = false;
};

// Places in `devices` are kept as indexes, not pointers, because the vector moves its elements as
// it grows.
struct DeviceList : Answer
{
    std::vector<AudioDeviceInfo> devices;
    // The outputs to a monitor over a video link, by their place in `devices`, and the ALSA device each
    // plays through.
    std::vector<std::pair<std::size_t, AlsaMonitorNames::Output>> videoOutputs;
};

struct StreamList : Answer
{
    std::vector<AudioStreamInfo> streams;
};

// The sources that mirror a sink.
struct MonitorList : Answer
{
    std::vector<quint32> sources;
};

// Filled by a look-up of a single sink or source. The name is a copy, so that a later operation in
// the same transaction can still use it.
struct DeviceDetail : Answer
{
    QByteArray name;
    quint32 index = PA_INVALID_INDEX;
    pa_cvolume volume {};
};

struct ServerDefaults : Answer
{
    QByteArray output;
    QByteArray input;
};

// The cast needs `data` to point to an Answer, so this is the callback for operations that return
// nothing but success or failure.
void onSuccess(pa_context*, int success, void* data)
{
    auto* answer = static_cast<Answer*>(data);
    answer->ok = success != 0;
    answer->done = true;
}

// PulseAudio calls this once for each sink with eol at 0, then a last time with eol positive at
// the end of the list or negative on an error. The last call brings no info, so eol has to be
// tested before info is read. The other list callbacks follow the same pattern.
void onSinkList(pa_context*, const pa_sink_info* info, int eol, void* data)
{
    auto* list = static_cast<DeviceList*>(data);
    if (eol != 0) {
        list->ok = eol > 0;
        list->done = true;
        return;
    }
    list->devices.push_back(deviceFrom(*info, true, info->state == PA_SINK_RUNNING));
    const quint32 transport = list->devices.back().transport;
    // Only the ALSA numbers are noted here. The monitors' names are looked up in devices(), after
    // the loop lock has been let go.
    if (transport == fourCharCode("hdmi") || transport == fourCharCode("dprt")) {
        if (auto output = pulseAlsaOutput(info->proplist)) {
            // Stricter than `alive`: a port of unknown state does not count as plugged.
            output->plugged = info->active_port && info->active_port->available == PA_PORT_AVAILABLE_YES;
            list->videoOutputs.emplace_back(list->devices.size() - 1, *output);
        }
    }
}

void onSourceList(pa_context*, const pa_source_info* info, int eol, void* data)
{
    auto* list = static_cast<DeviceList*>(data);
    if (eol != 0) {
        list->ok = eol > 0;
        list->done = true;
        return;
    }
    // A sink's monitor mirrors what the sink plays; it is no input of its own.
    if (info->monitor_of_sink == PA_INVALID_INDEX)
        list->devices.push_back(deviceFrom(*info, false, info->state == PA_SOURCE_RUNNING));
}

// Keeps just those sources that onSourceList() leaves out, so that streams() can tell which
// recordings listen to an output.
void onMonitorList(pa_context*, const pa_source_info* info, int eol, void* data)
{
    auto* list = static_cast<MonitorList*>(data);
    if (eol != 0) {
        list->ok = eol > 0;
        list->done = true;
        return;
    }
    if (info->monitor_of_sink != PA_INVALID_INDEX)
        list->sources.push_back(info->index);
}

template<typename Info>
void onDeviceDetail(pa_context*, const Info* info, int eol, void* data)
{
    auto* detail = static_cast<DeviceDetail*>(data);
    if (eol != 0) {
        // An item sets `ok` before the end mark arrives. An end without an item therefore stays a
        // failure, and an error after an item turns it back into one.
        detail->ok = detail->ok && eol > 0;
        detail->done = true;
        return;
    }
    detail->name = info->name;
    detail->index = info->index;
    detail->volume = info->volume;
    detail->ok = true;
}

void onSinkInputList(pa_context*, const pa_sink_input_info* info, int eol, void* data)
{
    auto* list = static_cast<StreamList*>(data);
    if (eol != 0) {
        list->ok = eol > 0;
        list->done = true;
        return;
    }
    list->streams.push_back(streamFrom(*info, info->sink));
}

void onSourceOutputList(pa_context*, const pa_source_output_info* info, int eol, void* data)
{
    auto* list = static_cast<StreamList*>(data);
    if (eol != 0) {
        list->ok = eol > 0;
        list->done = true;
        return;
    }
    list->streams.push_back(streamFrom(*info, info->source));
}

// Server info comes in a single call without an end mark; a null info means failure. A server
// without a default device leaves the name empty, which defaultDevice() checks for.
void onServerInfo(pa_context*, const pa_server_info* info, void* data)
{
    auto* defaults = static_cast<ServerDefaults*>(data);
    if (info) {
        defaults->output = info->default_sink_name;
        defaults->input = info->default_source_name;
        defaults->ok = true;
    }
    defaults->done = true;
}

// Holds the loop lock for a scope. pa_threaded_mainloop_wait() lets the lock go while it sleeps,
// so state may change across a wait even inside such a scope. It must not be used on the loop's
// own thread, which is why its users ask pa_threaded_mainloop_in_thread() first.
class LoopLock
{
public:
    explicit LoopLock(pa_threaded_mainloop* loop)
        : m_loop(loop)
    {
        pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

pa_usec_t microseconds(std::chrono::milliseconds duration)
{
    // pa_usec_t is unsigned, so a negative duration is raised to 0 rather than wrapping into an
    // enormous wait.
    return pa_usec_t(std::max<qint64>(0, duration.count())) * PA_USEC_PER_MSEC;
}

// A time event's moment for a point on the monotonic clock; the loop's timers run on the wall clock.
timeval wallTimeAt(pa_usec_t monotonicPoint)
{
    const pa_usec_t now = pa_rtclock_now();
    timeval when {};
    pa_gettimeofday(&when);
    // Only the time left is carried over to the wall clock: a point at 5 s seen at 3 s becomes the
    // wall time plus 2 s. A point already past gives the present moment, as the unsigned
    // subtraction would wrap.
    pa_timeval_add(&when, monotonicPoint > now ? monotonicPoint - now : 0);
    return when;
}

std::optional<int> numberProperty(const pa_proplist* list, const char* key)
{
    bool ok = false;
    const int number = property(list, key).toInt(&ok);
    // Zero is a valid card or device number, so a missing one has to be an empty optional.
    return ok && number >= 0 ? std::optional<int>(number) : std::nullopt;
}

} // namespace

std::optional<AlsaMonitorNames::Output> pulseAlsaOutput(const pa_proplist* properties)
{
    // Both numbers must come from the same pair of keys. With "alsa.card" alone set to 1, but
    // "api.alsa.pcm.card" 0 and "api.alsa.pcm.device" 3, the result is card 0, device 3.
    for (const auto& [card, device] : { std::pair { "alsa.card", "alsa.device" },
             std::pair { "api.alsa.pcm.card", "api.alsa.pcm.device" } }) {
        const std::optional<int> cardNumber = numberProperty(properties, card);
        const std::optional<int> deviceNumber = numberProperty(properties, device);
        if (cardNumber && deviceNumber)
            return AlsaMonitorNames::Output { *cardNumber, *deviceNumber };
    }
    return std::nullopt;
}

pa_subscription_mask_t pulseSubscriptionMask()
{
    // Port availability (a plugged or unplugged jack, a monitor switched off) comes as a card event.
    return pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE
        | PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT | PA_SUBSCRIPTION_MASK_SERVER
        | PA_SUBSCRIPTION_MASK_CARD);
}

// Doubles the delay with every failed retry up to the limit: a first delay of 500 ms and a limit
// of 3000 ms give 500, 1000, 2000 and then 3000 ms. A first delay of zero or less turns the
// waiting off.
std::chrono::milliseconds pulseReconnectDelay(
    std::chrono::milliseconds first, std::chrono::milliseconds limit, int failedRetries)
{
    if (first <= std::chrono::milliseconds::zero())
        return std::chrono::milliseconds::zero();
    // A limit below the first delay does not shorten it; the delay then just stays constant.
    const std::chrono::milliseconds cap = std::max(first, limit);
    std::chrono::milliseconds delay = first;
    // Comparing with half the cap before doubling keeps the value from overflowing, and the loop
    // ends as soon as the cap is reached, however large the count of retries.
    for (int retry = 0; retry < failedRetries && delay < cap; ++retry)
        delay = delay < cap / 2 ? delay * 2 : cap;
    return delay;
}

// The event type packs what changed and how into one number. A new or removed object changes a
// list; a plain change of a sink, source, stream or card is a change of value.
AudioChange pulseChangeOf(pa_subscription_event_type_t type)
{
    const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    // The server's own change is a change of a default device.
    const bool listChanged = facility == PA_SUBSCRIPTION_EVENT_SERVER || kind != PA_SUBSCRIPTION_EVENT_CHANGE;
    return listChanged ? AudioChange::List : AudioChange::Value;
}

// The threaded main loop and the context on it. Everything below the loop lock is touched only with the
// lock held: by callers inside transact(), by callbacks on the loop's own thread.
class PulseAudioSystem::Connection
{
public:
    // Shared by the subscription, m_listeners and the copy that notify() walks, so a listener that
    // is removed during a notice stays in memory until that notice has passed.
    struct Listener
    {
        std::function<void(AudioChange)> onChange;
        // Unsubscribed; a notice under way must not reach it any more.
        bool dropped = false;
    };

    // Ends the listening when destroyed. It holds a plain pointer to the connection, so it must be
    // destroyed before the PulseAudioSystem that gave it out.
    class Subscription final : public AudioSubscription
    {
    public:
        Subscription(Connection* connection, std::shared_ptr<Listener> listener)
            : m_connection(connection)
            , m_listener(std::move(listener))
        { }
        // On another thread this waits for the loop lock, and notices run with that lock held, so
        // no notice is still running once the destructor has returned.
        ~Subscription() override { m_connection->removeListener(m_listener); }

    private:
        Connection* m_connection;
        std::shared_ptr<Listener> m_listener;
    };

    explicit Connection(Options options)
        : m_options(std::move(options))
    { }

    ~Connection()
    {
        // Without a loop neither timers nor a context were ever made.
        if (!m_loop)
            return;
        // With the thread stopped nothing else touches the loop's objects.
        pa_threaded_mainloop_stop(m_loop);
        // The timers and the context belong to the loop, so they have to go before it is freed.
        if (m_retry)
            pa_threaded_mainloop_get_api(m_loop)->time_free(m_retry);
        if (m_attemptEnd)
            pa_threaded_mainloop_get_api(m_loop)->time_free(m_attemptEnd);
        if (m_context)
            dropContext();
        pa_threaded_mainloop_free(m_loop);
    }

    // Runs body(deadline) with the lock held and the context ready; false when either cannot be had.
    template<typename Body>
    bool transact(Body&& body)
    {
        // On the loop's own thread a wait would block the very thread that has to deliver the
        // answer, so a request made from a listener there fails instead.
        if (!startLoop() || pa_threaded_mainloop_in_thread(m_loop))
            return false;
        LoopLock lock(m_loop);
        // One deadline covers connecting and every operation in the body, so a body with two
        // look-ups does not get twice the time. Waiting for the lock comes before it and is not
        // counted.
        const pa_usec_t deadline = pa_rtclock_now() + microseconds(m_options.timeout);
        if (!ensureReady(deadline))
            return false;
        return body(deadline);
    }

    // Starts one operation with start(context) and waits for its answer until the deadline; an operation
    // still running then is cancelled, so its callbacks never see the answer object again.
    template<typename Start>
    bool run(pa_usec_t deadline, Start&& start, Answer& answer)
    {
        // An earlier wait in the same transaction lets the lock go, and a timer or another thread
        // may have dropped the context meanwhile.
        if (!m_context)
            return false;
        pa_operation* operation = start(m_context);
        if (!operation)
            return false;
        // The answer callbacks only fill in their object and signal nobody. This state callback is
        // what wakes the waiting thread, also when a lost connection cancels the operation without
        // an answer.
        pa_operation_set_state_callback(operation, &Connection::signalLoop, m_loop);
        waitUntil([&] { return answer.done || pa_operation_get_state(operation) != PA_OPERATION_RUNNING; },
            deadline);
        pa_operation_set_state_callback(operation, nullptr, nullptr);
        if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_operation_cancel(operation);
        pa_operation_unref(operation);
        return answer.done && answer.ok;
    }

    std::unique_ptr<AudioSubscription> subscribe(std::function<void(AudioChange)> onChange)
    {
        auto listener = std::make_shared<Listener>(Listener { std::move(onChange) });
        // The caller still gets a subscription that it can hold and destroy as usual, but its
        // listener is not registered and hears nothing.
        if (!startLoop() || pa_threaded_mainloop_in_thread(m_loop))
            return std::make_unique<Subscription>(this, listener);
        LoopLock lock(m_loop);
        m_listeners.push_back(listener);
        // Nothing here waits for the server: a connection that becomes ready takes the subscription then.
        if (m_context && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))) {
            // Does nothing while the context is still connecting; onContextState() then subscribes
            // once it is ready.
            subscribeContext();
        } else {
            // connect() overwrites m_context, so a dead context has to be released first.
            if (m_context)
                dropContext();
            // The back-off may forbid an attempt now, or the attempt may fail at once; the timer
            // then takes over, so the listener does not depend on a later request.
            if (!attempt())
                scheduleRetry();
        }
        return std::make_unique<Subscription>(this, listener);
    }

private:
    void removeListener(const std::shared_ptr<Listener>& listener)
    {
        if (!m_loop)
            return;
        const auto remove = [&] {
            // Erasing from m_listeners does not reach a copy that notify() is walking; the flag
            // does.
            listener->dropped = true;
            std::erase(m_listeners, listener);
        };
        // Callbacks already run with the loop lock held, so here the listener is removed without
        // taking it again.
        if (pa_threaded_mainloop_in_thread(m_loop)) {
            remove();
            return;
        }
        LoopLock lock(m_loop);
        remove();
    }

    bool startLoop()
    {
        // Two threads may make the first request at the same time. The loop lock cannot guard this
        // step, since it exists only once the loop does.
        std::lock_guard lock(m_startMutex);
        if (m_loop)
            return true;
        // A failed start is remembered and not tried again for the life of this object.
        if (m_startFailed)
            return false;
        pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
        if (!loop || pa_threaded_mainloop_start(loop) < 0) {
            if (loop)
                pa_threaded_mainloop_free(loop);
            m_startFailed = true;
            return false;
        }
        m_loop = loop;
        return true;
    }

    // Sleeps until ready() holds or the deadline passes, and returns what ready() says at the end.
    // It must be called with the loop lock held, and ready() is also evaluated under that lock.
    template<typename Ready>
    bool waitUntil(Ready&& ready, pa_usec_t deadline)
    {
        if (ready())
            return true;
        struct Alarm
        {
            pa_threaded_mainloop* loop;
            bool expired = false;
        } alarm { m_loop };
        const timeval when = wallTimeAt(deadline);
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
        pa_time_event* event = api->time_new(
            api, &when,
            [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
                auto* alarm = static_cast<Alarm*>(data);
                alarm->expired = true;
                pa_threaded_mainloop_signal(alarm->loop, 0);
            },
            &alarm);
        // Without a timer nothing would end the wait on a silent server, so the present state is
        // the answer.
        if (!event)
            return ready();
        // The wait ends at any signal, including one meant for another thread, so both conditions
        // are tested again after each wake-up.
        while (!ready() && !alarm.expired)
            pa_threaded_mainloop_wait(m_loop);
        // The timer points to `alarm` on this stack frame, so it must be gone before the method
        // returns.
        api->time_free(event);
        return ready();
    }

    // Whether the context is ready by the deadline. A new connection is tried only once the back-off
    // allows it; one under way is waited for until its own end.
    bool ensureReady(pa_usec_t deadline)
    {
        // A failed or terminated context never becomes ready again, so it has to be replaced.
        if (m_context && !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
            dropContext();
        if (!m_context && !attempt())
            return false;
        // A failure ends the wait early too. The context is read afresh each time, since
        // onAttemptEnd() may have dropped it during the wait.
        waitUntil(
            [&] {
                const pa_context_state_t state
                    = m_context ? pa_context_get_state(m_context) : PA_CONTEXT_FAILED;
                return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
            },
            deadline);
        return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
    }

    // One connection attempt, when the back-off allows one. An attempt that fails, or that the server
    // has not made ready within the timeout, puts the next one off.
    bool attempt()
    {
        if (pa_rtclock_now() < m_nextAttempt)
            return false;
        if (!connect()) {
            backOff();
            return false;
        }
        // The attempt has a time limit of its own, because after subscribe() or onRetry() no
        // caller is waiting whose deadline could end it.
        const timeval when = wallTimeAt(pa_rtclock_now() + microseconds(m_options.timeout));
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
        if (m_attemptEnd)
            api->time_restart(m_attemptEnd, &when);
        else
            m_attemptEnd = api->time_new(api, &when, &Connection::onAttemptEnd, this);
        return true;
    }

    void backOff()
    {
        // The count is raised only after the delay is worked out, so the first failure waits for
        // reconnectDelay itself and the second for twice that, within the limit.
        const std::chrono::milliseconds delay
            = pulseReconnectDelay(m_options.reconnectDelay, m_options.reconnectDelayLimit, m_failures);
        m_nextAttempt = pa_rtclock_now() + microseconds(delay);
        // Stops at the largest int instead of overflowing when the server stays away for very
        // long.
        if (m_failures < std::numeric_limits<int>::max())
            ++m_failures;
    }

    // Setting the pointer to null also marks that no attempt is under way, which onContextState()
    // uses to tell a failed attempt from a lost connection.
    void endAttempt()
    {
        if (m_attemptEnd) {
            pa_threaded_mainloop_get_api(m_loop)->time_free(m_attemptEnd);
            m_attemptEnd = nullptr;
        }
    }

    // Only starts the connection: true means that it is under way, and onContextState() reports
    // how it ends.
    bool connect()
    {
        pa_proplist* properties = pa_proplist_new();
        const QByteArray name = QCoreApplication::applicationName().toUtf8();
        pa_proplist_sets(
            properties, PA_PROP_APPLICATION_NAME, name.isEmpty() ? "Lumivane" : name.constData());
        m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), nullptr, properties);
        // The context has made its own copy of the properties.
        pa_proplist_free(properties);
        if (!m_context)
            return false;
        // Set before connecting, so that no change of state is missed.
        pa_context_set_state_callback(m_context, &Connection::onContextState, this);
        pa_context_set_subscribe_callback(m_context, &Connection::onEvent, this);
        // An empty server name becomes null, which leaves the choice to PulseAudio's own
        // configuration. The flag keeps the library from starting a server by itself.
        const QByteArray server = m_options.server.toUtf8();
        if (pa_context_connect(
                m_context, server.isEmpty() ? nullptr : server.constData(), PA_CONTEXT_NOAUTOSPAWN, nullptr)
            < 0) {
            dropContext();
            return false;
        }
        return true;
    }

    // Needs a context to be present. The callbacks are removed first, because disconnecting
    // changes the state and would otherwise run onContextState() in the middle of this clean-up.
    void dropContext()
    {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
        // The subscription ended with its context, so the next context has to ask for events
        // again.
        m_subscribed = false;
    }

    void subscribeContext()
    {
        // May be called at any time: it asks at most once for each context, and not before someone
        // listens and the context is ready.
        if (m_subscribed || m_listeners.empty() || !m_context
            || pa_context_get_state(m_context) != PA_CONTEXT_READY)
            return;
        if (pa_operation* operation
            = pa_context_subscribe(m_context, pulseSubscriptionMask(), nullptr, nullptr))
            pa_operation_unref(operation);
        m_subscribed = true;
    }

    // Wakes the loop to try the server again when the back-off allows, for those who watch it.
    void scheduleRetry()
    {
        const timeval when = wallTimeAt(std::max(m_nextAttempt, pa_rtclock_now()));
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
        // A single timer is moved rather than another one added, so repeated calls leave just one
        // retry pending.
        if (m_retry)
            api->time_restart(m_retry, &when);
        else
            m_retry = api->time_new(api, &when, &Connection::onRetry, this);
    }

    // Runs with the loop lock held, so a slow listener also holds up the requests of other
    // threads.
    void notify(AudioChange change)
    {
        // A copy, as a callback may subscribe or unsubscribe; one that drops another listener has that
        // listener's owner gone once it returns, so dropped listeners are skipped.
        const auto listeners = m_listeners;
        for (const auto& listener : listeners) {
            if (!listener->dropped)
                listener->onChange(change);
        }
    }

    static void signalLoop(pa_operation*, void* loop)
    {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }

    static void onContextState(pa_context* context, void* data)
    {
        auto* self = static_cast<Connection*>(data);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY) {
            // After a success the count starts afresh and the next attempt is allowed at once, so
            // a connection lost later is first retried without delay.
            self->m_failures = 0;
            self->m_nextAttempt = 0;
            self->endAttempt();
        } else if (!PA_CONTEXT_IS_GOOD(state) && self->m_attemptEnd) {
            // The attempt found no server.
            self->endAttempt();
            // The attempt's timer was still set, so the context had never become ready. Losing an
            // established connection does not come here and does not count as a failed attempt.
            self->backOff();
        }
        if (state == PA_CONTEXT_READY && !self->m_listeners.empty()) {
            self->subscribeContext();
            // Listeners are told to read the lists again only if they were told of a loss before;
            // a first connection that succeeds sends no notice.
            if (self->m_lost) {
                self->m_lost = false;
                self->notify(AudioChange::List);
            }
        } else if (!PA_CONTEXT_IS_GOOD(state) && !self->m_listeners.empty()) {
            // The server went away: its devices are gone for whoever watches, until it is back.
            if (!self->m_lost) {
                self->m_lost = true;
                self->notify(AudioChange::List);
            }
            // The dead context stays in place while its own callback runs; onRetry() or the next
            // request drops it.
            self->scheduleRetry();
        }
        // Wakes the threads in ensureReady(), which are waiting for a change of this state.
        pa_threaded_mainloop_signal(self->m_loop, 0);
    }

    static void onRetry(pa_mainloop_api*, pa_time_event*, const timeval*, void* data)
    {
        auto* self = static_cast<Connection*>(data);
        // Everyone may have unsubscribed since the timer was set. Connecting is then left to the
        // next request or subscription.
        if (self->m_listeners.empty())
            return;
        // A request may have connected in the meantime, or may be doing so now.
        if (self->m_context && PA_CONTEXT_IS_GOOD(pa_context_get_state(self->m_context)))
            return;
        if (self->m_context)
            self->dropContext();
        if (!self->attempt())
            self->scheduleRetry();
    }

    // The server took the connection and has not made it ready in time: it counts as not found.
    static void onAttemptEnd(pa_mainloop_api*, pa_time_event*, const timeval*, void* data)
    {
        auto* self = static_cast<Connection*>(data);
        self->endAttempt();
        if (!self->m_context || pa_context_get_state(self->m_context) == PA_CONTEXT_READY)
            return;
        // dropContext() silences the state callback, so the back-off, the notice and the retry
        // that onContextState() would have seen to are done here.
        self->dropContext();
        self->backOff();
        if (!self->m_listeners.empty()) {
            if (!self->m_lost) {
                self->m_lost = true;
                self->notify(AudioChange::List);
            }
            self->scheduleRetry();
        }
        // Threads waiting in ensureReady() wake up, find no context and give up before their own
        // deadline.
        pa_threaded_mainloop_signal(self->m_loop, 0);
    }

    static void onEvent(pa_context*, pa_subscription_event_type_t type, uint32_t, void* data)
    {
        // The index of the changed object is not passed on; listeners learn only the kind of
        // change and read the rest themselves.
        static_cast<Connection*>(data)->notify(pulseChangeOf(type));
    }

    const Options m_options;
    // Guards only the start of the loop; the state of the connection is under the loop lock.
    std::mutex m_startMutex;
    bool m_startFailed = false;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    // Kept after it has fired, so that scheduleRetry() can set it again, and freed in the
    // destructor.
    pa_time_event* m_retry = nullptr;
    // Ends the connection attempt under way when the server has not made it ready in time.
    pa_time_event* m_attemptEnd = nullptr;
    // Whether events have been asked for on the present context.
    bool m_subscribed = false;
    // Whether the listeners have been told that the server is gone, and so are owed a notice when
    // it returns.
    bool m_lost = false;
    // The attempts since the last connection that became ready that found no server, and the moment on
    // the monotonic clock before which no caller, request or retry, tries again.
    int m_failures = 0;
    // Zero allows an attempt at once.
    pa_usec_t m_nextAttempt = 0;
    std::vector<std::shared_ptr<Listener>> m_listeners;

public:
    // A device's name and volume, looked up by its index.
    bool detail(pa_usec_t deadline, quint32 device, bool output, DeviceDetail& detail)
    {
        // Has to be called from inside a transact() body, since run() expects the loop lock to be
        // held.
        return run(
            deadline,
            [&](pa_context* context) {
                return output ? pa_context_get_sink_info_by_index(
                           context, device, &onDeviceDetail<pa_sink_info>, &detail)
                              : pa_context_get_source_info_by_index(
                                  context, device, &onDeviceDetail<pa_source_info>, &detail);
            },
            detail);
    }

    // The server names its default devices by name only, while callers of this class work with
    // indexes; this turns one into the other.
    bool detailByName(pa_usec_t deadline, const QByteArray& name, bool output, DeviceDetail& detail)
    {
        return run(
            deadline,
            [&](pa_context* context) {
                return output ? pa_context_get_sink_info_by_name(
                           context, name.constData(), &onDeviceDetail<pa_sink_info>, &detail)
                              : pa_context_get_source_info_by_name(
                                  context, name.constData(), &onDeviceDetail<pa_source_info>, &detail);
            },
            detail);
    }
};

PulseAudioSystem::PulseAudioSystem()
    : PulseAudioSystem(Options {})
{ }

// Members are initialised in the order of their declaration, so m_monitorNames has to be declared
// before m_connection, whose initialiser moves the options away.
PulseAudioSystem::PulseAudioSystem(Options options)
    : m_monitorNames(options.alsa)
    , m_connection(std::make_unique<Connection>(std::move(options)))
{ }

// Defined here because the unique_ptr needs the complete Connection type to destroy it.
PulseAudioSystem::~PulseAudioSystem() = default;

std::vector<AudioDeviceInfo> PulseAudioSystem::devices(bool output)
{
    DeviceList list;
    const bool ok = m_connection->transact([&](pa_usec_t deadline) {
        return m_connection->run(
            deadline,
            [&](pa_context* context) {
                return output ? pa_context_get_sink_info_list(context, &onSinkList, &list)
                              : pa_context_get_source_info_list(context, &onSourceList, &list);
            },
            list);
    });
    // A server that cannot be reached gives the same empty list as one without devices.
    if (!ok)
        return {};
    // The sound driver is asked outside the connection's lock, so that it holds up no one else's request.
    if (!list.videoOutputs.empty()) {
        std::vector<AlsaMonitorNames::Output> outputs;
        for (const auto& [place, output] : list.videoOutputs)
            outputs.push_back(output);
        const std::vector<std::optional<QString>> names = m_monitorNames.names(outputs);
        // Names are matched by position: names[0] belongs to videoOutputs[0], and if that entry's
        // place is 2, the name goes to devices[2].
        for (std::size_t i = 0; i < names.size(); ++i)
            list.devices[list.videoOutputs[i].first].monitorName = names[i];
    }
    return std::move(list.devices);
}

// Takes two round trips under one deadline: the server's info gives the name of the default
// device, and a look-up by that name gives its index. The result stays empty if either fails or no
// default is set.
std::optional<quint32> PulseAudioSystem::defaultDevice(bool output)
{
    std::optional<quint32> result;
    m_connection->transact([&](pa_usec_t deadline) {
        ServerDefaults defaults;
        if (!m_connection->run(
                deadline,
                [&](pa_context* context) {
                    return pa_context_get_server_info(context, &onServerInfo, &defaults);
                },
                defaults))
            return false;
        const QByteArray& name = output ? defaults.output : defaults.input;
        DeviceDetail detail;
        if (name.isEmpty() || !m_connection->detailByName(deadline, name, output, detail))
            return false;
        result = detail.index;
        return true;
    });
    return result;
}

bool PulseAudioSystem::setDefaultDevice(quint32 device, bool output)
{
    // The reverse of defaultDevice(): the calls that set a default take a name, so the index is
    // turned into one first. An unknown index ends the request there.
    return m_connection->transact([&](pa_usec_t deadline) {
        DeviceDetail detail;
        if (!m_connection->detail(deadline, device, output, detail))
            return false;
        Answer answer;
        return m_connection->run(
            deadline,
            [&](pa_context* context) {
                return output
                    ? pa_context_set_default_sink(context, detail.name.constData(), &onSuccess, &answer)
                    : pa_context_set_default_source(context, detail.name.constData(), &onSuccess, &answer);
            },
            answer);
    });
}

// No separate alert device is offered here: none is reported, and setting one is refused.
std::optional<quint32> PulseAudioSystem::alertDevice()
{
    return std::nullopt;
}

bool PulseAudioSystem::setAlertDevice(quint32)
{
    return false;
}

std::vector<AudioStreamInfo> PulseAudioSystem::streams(bool output)
{
    StreamList list;
    const bool ok = m_connection->transact([&](pa_usec_t deadline) {
        if (!m_connection->run(
                deadline,
                [&](pa_context* context) {
                    return output
                        ? pa_context_get_sink_input_info_list(context, &onSinkInputList, &list)
                        : pa_context_get_source_output_info_list(context, &onSourceOutputList, &list);
                },
                list))
            return false;
        // Only recordings can listen to an output's monitor, so playback streams, or an empty
        // list, need no second query.
        if (output || list.streams.empty())
            return true;
        MonitorList monitors;
        if (!m_connection->run(
                deadline,
                [&](pa_context* context) {
                    return pa_context_get_source_info_list(context, &onMonitorList, &monitors);
                },
                monitors))
            return false;
        // A stream that records from source 5 gets the flag when 5 is among the monitor sources.
        // If the monitors could not be read, the whole request fails rather than returning streams
        // with flags that were not worked out.
        for (AudioStreamInfo& stream : list.streams)
            stream.recordsOutput
                = std::ranges::find(monitors.sources, stream.device) != monitors.sources.end();
        return true;
    });
    return ok ? std::move(list.streams) : std::vector<AudioStreamInfo> {};
}

// Sinks and sources are numbered separately, so the same index can mean one of each. `output` has
// to fit both the stream and the device, here and in the methods below.
bool PulseAudioSystem::moveStream(quint32 stream, quint32 device, bool output)
{
    return m_connection->transact([&](pa_usec_t deadline) {
        Answer answer;
        return m_connection->run(
            deadline,
            [&](pa_context* context) {
                return output
                    ? pa_context_move_sink_input_by_index(context, stream, device, &onSuccess, &answer)
                    : pa_context_move_source_output_by_index(context, stream, device, &onSuccess, &answer);
            },
            answer);
    });
}

bool PulseAudioSystem::setVolume(quint32 device, bool output, double volume)
{
    return m_connection->transact([&](pa_usec_t deadline) {
        DeviceDetail detail;
        // The present volume of every channel is needed as the base for scaling, so it is read
        // first in the same transaction.
        if (!m_connection->detail(deadline, device, output, detail) || !pa_cvolume_valid(&detail.volume))
            return false;
        // Scaling keeps the balance between the channels. Levels above 100 % are the server's to allow.
        const double highest = double(PA_VOLUME_MAX) / double(PA_VOLUME_NORM);
        // A level of 0.5 becomes 32768, and a negative one becomes 0. The upper bound keeps the
        // result within what PulseAudio accepts as a volume.
        const auto level = pa_volume_t(std::lround(std::clamp(volume, 0.0, highest) * PA_VOLUME_NORM));
        pa_cvolume channels = detail.volume;
        // The loudest channel gets the level and the others follow in proportion: 32768 and 65536
        // scaled to 32768 become 16384 and 32768. Channels that are all at zero have no proportion
        // to keep and are all set to the level.
        pa_cvolume_scale(&channels, level);
        Answer answer;
        return m_connection->run(
            deadline,
            [&](pa_context* context) {
                return output
                    ? pa_context_set_sink_volume_by_index(context, device, &channels, &onSuccess, &answer)
                    : pa_context_set_source_volume_by_index(context, device, &channels, &onSuccess, &answer);
            },
            answer);
    });
}

bool PulseAudioSystem::setMuted(quint32 device, bool output, bool muted)
{
    // Needs no look-up first, as nothing of the device's present state enters the request; an
    // index the server does not know comes back as a failure.
    return m_connection->transact([&](pa_usec_t deadline) {
        Answer answer;
        return m_connection->run(
            deadline,
            [&](pa_context* context) {
                return output
                    ? pa_context_set_sink_mute_by_index(context, device, muted, &onSuccess, &answer)
                    : pa_context_set_source_mute_by_index(context, device, muted, &onSuccess, &answer);
            },
            answer);
    });
}

// The callback runs with the loop lock held, so it must not wait for another thread that is itself
// making a request here.
std::unique_ptr<AudioSubscription> PulseAudioSystem::subscribe(std::function<void(AudioChange)> onChange)
{
    return m_connection->subscribe(std::move(onChange));
}

} // namespace Lumivane
