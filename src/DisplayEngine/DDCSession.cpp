#include "DDCSession.h"

#include "DisplayTransport.h"
#include "Platform/Clock.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace Lumivane {

using namespace std::chrono_literals;

namespace {

constexpr auto copyGap = 10ms; // between the two copies of a request
constexpr auto busLockWait = 1s;
constexpr int vcpReplySize = 11;
constexpr int fragmentSize = 38;
constexpr std::uint8_t getVCPOpcode = 0x01;
constexpr std::uint8_t capabilitiesOpcode = 0xF3;

// Runs jobs one at a time on its own thread: writes before reads, each in the order they were posted.
// Reads wait while they are held. Stopping it lets the jobs already posted run, then ends the thread;
// nothing posted after that runs. A session's jobs look at whether it still takes them before they touch
// the bus, so after a close they end at once.
class SerialExecutor
{
public:
    enum class Lane
    {
        read,
        write,
    };

    SerialExecutor()
        : m_thread([this] { run(); })
    { }

    ~SerialExecutor() { stop(); }

    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    // False when the executor has stopped: the job was dropped unrun.
    bool post(Lane lane, std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return false;
            (lane == Lane::write ? m_writes : m_reads).push_back(std::move(job));
        }
        m_wake.notify_one();
        return true;
    }

    void holdReads(bool held)
    {
        {
            std::lock_guard lock(m_mutex);
            m_readsHeld = held;
        }
        m_wake.notify_one();
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
    }

private:
    bool readsMayRun() const { return !m_reads.empty() && (!m_readsHeld || m_stopping); }

    void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_writes.empty() || readsMayRun(); });
                std::deque<std::function<void()>>* const lane = !m_writes.empty() ? &m_writes
                    : readsMayRun()                                               ? &m_reads
                                                                                  : nullptr;
                if (!lane)
                    return;
                job = std::move(lane->front());
                lane->pop_front();
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_writes;
    std::deque<std::function<void()>> m_reads;
    bool m_readsHeld = false;
    bool m_stopping = false;
    // Last, so that it starts once the queues exist.
    std::thread m_thread;
};

// Keeps other processes off the link's bus for one transaction.
class BusGuard
{
public:
    explicit BusGuard(DisplayTransport& transport)
        : m_transport(transport)
        , m_locked(transport.lockBus(busLockWait))
    { }
    ~BusGuard()
    {
        if (m_locked)
            m_transport.unlockBus();
    }
    BusGuard(const BusGuard&) = delete;
    BusGuard& operator=(const BusGuard&) = delete;

private:
    DisplayTransport& m_transport;
    const bool m_locked;
};

QByteArray request(std::initializer_list<std::uint8_t> payload)
{
    QByteArray bytes;
    for (const std::uint8_t byte : payload)
        bytes.append(static_cast<char>(byte));
    return DDC::frame(bytes, DDC::sourceAddress);
}

// What a closed session answers: nothing reached the monitor.
constexpr std::int32_t closedStatus = -1;
DDCReply closedReply()
{
    return DDCReply::transportFailed(closedStatus);
}

template<typename T>
QCoro::Task<T> resultOf(QFuture<T> future)
{
    co_return co_await future;
}

} // namespace

class DDCSession::Private
{
public:
    enum class Work
    {
        read,
        write,
    };

    // What one transaction works with, taken when it starts. A transaction stays on the link it
    // started on; what it learns is dropped when the link was replaced meanwhile, except that its
    // writes still pace a new link on the same bus.
    struct Turn
    {
        std::shared_ptr<DisplayTransport> transport;
        QString bus;
        DDC config;
        std::uint64_t generation;
        std::optional<Clock::Duration> lastWrite;
    };

    Private(std::shared_ptr<DisplayTransport> transport, Clock& clock, DDC config)
        : clock(clock)
        , transport(std::move(transport))
        , id(this->transport->id())
        , bus(this->transport->busID())
        , config(config)
    { }

    // Work the session no longer takes, when its turn comes or at once after a close, is answered with
    // `closedResult` and touches neither its link nor the clock.
    template<typename T>
    QFuture<T> queue(Work work, std::function<T()> transaction, T closedResult)
    {
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        const SerialExecutor::Lane lane
            = work == Work::write ? SerialExecutor::Lane::write : SerialExecutor::Lane::read;
        const bool posted
            = executor.post(lane, [this, work, promise, transaction = std::move(transaction), closedResult] {
                  promise->addResult(refuses(work) ? closedResult : transaction());
                  promise->finish();
              });
        if (!posted) {
            promise->addResult(std::move(closedResult));
            promise->finish();
        }
        return future;
    }

    void close()
    {
        {
            std::lock_guard lock(mutex);
            closing = true;
            holdReads();
        }
        // The queued jobs answer at once; only a transaction already on the wire is waited for.
        executor.stop();
        std::lock_guard lock(mutex);
        closed = true;
        transport.reset();
    }

    bool refuses(Work work) const
    {
        std::lock_guard lock(mutex);
        if (closing)
            return true;
        if (work == Work::read)
            return readsStopped;
        return writesEnd && clock.monotonic() >= *writesEnd;
    }

    // Called with the mutex held. Reads the session turns away are let through to be answered.
    void holdReads() { executor.holdReads(readHolds > 0 && !readsStopped && !closing); }

    void takeHold(int change)
    {
        std::lock_guard lock(mutex);
        readHolds += change;
        holdReads();
    }

    bool isClosed() const
    {
        std::lock_guard lock(mutex);
        return closed;
    }

    Turn begin() const
    {
        std::lock_guard lock(mutex);
        return { transport, bus, config, generation, lastWrite };
    }

    std::optional<bool> answered() const
    {
        std::lock_guard lock(mutex);
        return readsAreAnswered;
    }

    DDC currentConfig() const
    {
        std::lock_guard lock(mutex);
        return config;
    }

    void pace(const Turn& turn)
    {
        if (!turn.lastWrite)
            return;
        const Clock::Duration elapsed = clock.bootTime() - *turn.lastWrite;
        if (elapsed < turn.config.writeDelay)
            clock.sleepFor(turn.config.writeDelay - elapsed);
    }

    void noteWrite(Turn& turn)
    {
        turn.lastWrite = clock.bootTime();
        std::lock_guard lock(mutex);
        if (bus == turn.bus)
            lastWrite = turn.lastWrite;
    }

    void learnReadsAnswered(const Turn& turn, bool answered)
    {
        std::lock_guard lock(mutex);
        if (generation == turn.generation)
            readsAreAnswered = answered;
    }

    void noteTaken(const Turn& turn, std::uint8_t code, std::uint16_t value)
    {
        std::lock_guard lock(mutex);
        if (generation == turn.generation)
            written.insert_or_assign(code, value);
    }

    // Some monitors miss a request now and then; the copy makes up for it, and either one counts. A read's
    // copy is left out once the session turns reads away (nothing): nobody waits for its answer.
    std::optional<std::int32_t> writeTwice(
        const Turn& turn, const QByteArray& frame, std::uint8_t source, Work work)
    {
        const std::int32_t first = turn.transport->write(frame, source);
        clock.sleepFor(copyGap);
        if (work == Work::read && refuses(Work::read))
            return std::nullopt;
        const std::int32_t second = turn.transport->write(frame, source);
        return second == 0 ? 0 : first;
    }

    DDCReply runGet(std::uint8_t code)
    {
        Turn turn = begin();
        const BusGuard guard(*turn.transport);
        const QByteArray frame = request({ getVCPOpcode, code });
        const int attempts = turn.config.attemptCount();
        DDCReply outcome = DDCReply::noReply(QByteArray());
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            pace(turn);
            // A session winding down or closing lets no more of a read onto the wire, retries included.
            if (refuses(Work::read))
                return closedReply();
            const std::optional<std::int32_t> status
                = writeTwice(turn, frame, DDC::sourceAddress, Work::read);
            if (!status) {
                noteWrite(turn);
                return closedReply();
            }
            if (*status != 0) {
                outcome = DDCReply::transportFailed(*status);
                continue;
            }
            noteWrite(turn);
            clock.sleepFor(turn.config.replyDelay);
            if (refuses(Work::read))
                return closedReply();

            const I2CReadResult read = turn.transport->read(vcpReplySize);
            if (read.status != 0) {
                outcome = DDCReply::transportFailed(read.status);
                continue;
            }
            outcome = DDC::parse(read.bytes, code);
            switch (outcome.kind()) {
            case DDCReply::Kind::value:
                learnReadsAnswered(turn, true);
                return outcome;
            case DDCReply::Kind::unsupported:
                // A valid answer: the monitor reads fine and will not grow the code when asked again.
                learnReadsAnswered(turn, true);
                return outcome;
            case DDCReply::Kind::nullMessage:
                // DDC/CI is switched off in the monitor's menu; asking again will not change that.
                learnReadsAnswered(turn, false);
                return outcome;
            case DDCReply::Kind::noReply:
            case DDCReply::Kind::transportFailed:
                break;
            }
            if (attempt < attempts && !refuses(Work::read))
                clock.sleepFor(turn.config.writeDelay);
        }
        if (outcome.kind() == DDCReply::Kind::noReply)
            learnReadsAnswered(turn, false);
        return outcome;
    }

    std::int32_t runSet(std::uint8_t code, std::uint16_t value, std::uint8_t source)
    {
        Turn turn = begin();
        const BusGuard guard(*turn.transport);
        pace(turn);
        // A write that has begun goes out whole.
        const std::int32_t status
            = writeTwice(turn, DDC::setRequest(code, value, source), source, Work::write).value_or(0);
        // Even a failed write may have reached the monitor, so the next request is paced after it.
        noteWrite(turn);
        if (status == 0)
            noteTaken(turn, code, value);
        return status;
    }

    std::optional<QString> runCapabilities(int maxFragments)
    {
        if (maxFragments <= 0)
            return std::nullopt;
        Turn turn = begin();
        const BusGuard guard(*turn.transport);
        const int attempts = turn.config.attemptCount();
        QByteArray text;
        std::uint16_t offset = 0;
        int fragments = 0;
        for (;;) {
            std::optional<QByteArray> fragment;
            for (int attempt = 1; !fragment; ++attempt) {
                pace(turn);
                if (refuses(Work::read))
                    return std::nullopt;
                const QByteArray frame = request({ capabilitiesOpcode, static_cast<std::uint8_t>(offset >> 8),
                    static_cast<std::uint8_t>(offset & 0xFF) });
                const std::optional<std::int32_t> status
                    = writeTwice(turn, frame, DDC::sourceAddress, Work::read);
                if (status != 0) {
                    if (!status)
                        noteWrite(turn);
                    return std::nullopt;
                }
                noteWrite(turn);
                clock.sleepFor(turn.config.replyDelay);
                if (refuses(Work::read))
                    return std::nullopt;

                const I2CReadResult read = turn.transport->read(fragmentSize);
                if (read.status != 0)
                    return std::nullopt;
                if (DDC::parse(read.bytes, capabilitiesOpcode).kind() == DDCReply::Kind::nullMessage)
                    return std::nullopt;
                fragment = DDC::parseCapabilities(read.bytes, offset);
                if (!fragment) {
                    clock.sleepFor(turn.config.writeDelay);
                    if (attempt >= attempts)
                        return std::nullopt;
                }
            }

            const qsizetype end = fragment->indexOf('\0');
            text.append(end < 0 ? *fragment : fragment->left(end));
            if (fragment->isEmpty() || end >= 0)
                break;
            offset = static_cast<std::uint16_t>(offset + fragment->size());
            if (++fragments >= maxFragments)
                break;
        }
        if (text.isEmpty())
            return std::nullopt;
        return QString::fromUtf8(text);
    }

    Clock& clock;
    mutable std::mutex mutex;
    // Null once closed.
    std::shared_ptr<DisplayTransport> transport;
    QString id;
    QString bus;
    DDC config;
    // Boot time of the last request written on the bus; boot time keeps running while the machine
    // sleeps.
    std::optional<Clock::Duration> lastWrite;
    std::optional<bool> readsAreAnswered;
    // The value of the newest set per code that this link took.
    std::map<std::uint8_t, std::uint16_t> written;
    // Counts link replacements.
    std::uint64_t generation = 0;
    // Holds that keep queued reads waiting.
    int readHolds = 0;
    // Winding down: reads are refused, and writes from `writesEnd` (monotonic time) on.
    bool readsStopped = false;
    std::optional<Clock::Duration> writesEnd;
    // Set when the close begins: from then on nothing more goes on the wire.
    bool closing = false;
    bool closed = false;
    // Last, so that it is drained and stopped before anything its jobs use goes away.
    SerialExecutor executor;
};

DDCSession::DDCSession(std::shared_ptr<DisplayTransport> transport, Clock& clock, DDC config)
    : d(std::make_shared<Private>(std::move(transport), clock, config))
{
    Q_ASSERT(d->transport);
}

DDCSession::~DDCSession()
{
    d->close();
}

void DDCSession::close()
{
    d->close();
}

QString DDCSession::displayID() const
{
    std::lock_guard lock(d->mutex);
    return d->id;
}

std::optional<bool> DDCSession::readsAreAnswered() const
{
    std::lock_guard lock(d->mutex);
    return d->readsAreAnswered;
}

void DDCSession::windDown(Clock::Duration writesUntil)
{
    std::lock_guard lock(d->mutex);
    d->readsStopped = true;
    d->writesEnd = writesUntil;
    d->holdReads();
}

void DDCSession::resume()
{
    std::lock_guard lock(d->mutex);
    d->readsStopped = false;
    d->writesEnd.reset();
    d->holdReads();
}

DDCSession::WritesFirst DDCSession::writesFirst()
{
    return WritesFirst(d);
}

DDCSession::WritesFirst::WritesFirst(std::shared_ptr<Private> session)
    : d(std::move(session))
{
    if (d)
        d->takeHold(1);
}

DDCSession::WritesFirst::WritesFirst(WritesFirst&& other) noexcept
    : d(std::move(other.d))
{ }

DDCSession::WritesFirst& DDCSession::WritesFirst::operator=(WritesFirst&& other) noexcept
{
    if (this != &other) {
        if (d)
            d->takeHold(-1);
        d = std::move(other.d);
    }
    return *this;
}

DDCSession::WritesFirst::~WritesFirst()
{
    if (d)
        d->takeHold(-1);
}

bool DDCSession::takesReads() const
{
    return !d->refuses(Private::Work::read);
}

bool DDCSession::takesWrites() const
{
    return !d->refuses(Private::Work::write);
}

std::optional<std::uint16_t> DDCSession::lastWritten(std::uint8_t code) const
{
    std::lock_guard lock(d->mutex);
    const auto found = d->written.find(code);
    if (found == d->written.end())
        return std::nullopt;
    return found->second;
}

void DDCSession::tune(const DDC& config)
{
    std::lock_guard lock(d->mutex);
    d->config = config;
}

void DDCSession::replaceTransport(std::shared_ptr<DisplayTransport> transport)
{
    Q_ASSERT(transport);
    const QString bus = transport->busID();
    std::lock_guard lock(d->mutex);
    if (d->closed)
        return;
    d->id = transport->id();
    d->transport = std::move(transport);
    d->readsAreAnswered.reset();
    d->written.clear();
    // The gap between requests is the bus's: a new link to the same adapter keeps it.
    if (bus != d->bus)
        d->lastWrite.reset();
    d->bus = bus;
    ++d->generation;
}

QCoro::Task<DDCReply> DDCSession::get(VCP code)
{
    return get(rawValue(code));
}

QCoro::Task<DDCReply> DDCSession::get(std::uint8_t rawCode)
{
    Private* const p = d.get();
    return resultOf(p->queue<DDCReply>(
        Private::Work::read, [p, rawCode] { return p->runGet(rawCode); }, closedReply()));
}

QCoro::Task<bool> DDCSession::set(VCP code, std::uint16_t value)
{
    return set(rawValue(code), value, DDC::sourceAddress);
}

QCoro::Task<bool> DDCSession::set(std::uint8_t rawCode, std::uint16_t value, std::uint8_t source)
{
    Private* const p = d.get();
    return resultOf(p->queue<bool>(
        Private::Work::write, [p, rawCode, value, source] { return p->runSet(rawCode, value, source) == 0; },
        false));
}

QCoro::Task<std::optional<QString>> DDCSession::capabilities(int maxFragments)
{
    Private* const p = d.get();
    return resultOf(p->queue<std::optional<QString>>(
        Private::Work::read, [p, maxFragments] { return p->runCapabilities(maxFragments); }, {}));
}

QCoro::Task<std::optional<bool>> DDCSession::setAndVerify(VCP code, std::uint16_t value)
{
    // The session may be dropped while this runs: everything after the first wait goes through p,
    // which the task keeps alive.
    const std::shared_ptr<Private> p = d;
    Private* const raw = p.get();
    const std::uint8_t rawCode = rawValue(code);
    const std::int32_t status = co_await raw->queue<std::int32_t>(
        Private::Work::write,
        [raw, rawCode, value] { return raw->runSet(rawCode, value, DDC::sourceAddress); }, closedStatus);
    if (p->isClosed() || p->refuses(Private::Work::read))
        co_return std::nullopt;
    if (status != 0)
        co_return false;
    const std::optional<bool> answered = p->answered();
    if (answered.has_value() && !*answered)
        co_return std::nullopt;

    // Give the monitor time to settle without holding up other transactions.
    co_await p->clock.sleep(p->currentConfig().replyDelay);
    if (p->isClosed())
        co_return std::nullopt;
    const DDCReply reply = co_await raw->queue<DDCReply>(
        Private::Work::read, [raw, rawCode] { return raw->runGet(rawCode); }, closedReply());
    if (!reply.isValue())
        co_return std::nullopt;
    co_return std::abs(int(reply.current()) - int(value)) <= 2;
}

} // namespace Lumivane
