#pragma once

#include <QFuture>
#include <QPromise>
#include <functional>
#include <memory>

namespace Lumivane {

// Runs requests to the sound system one at a time, in the order they come, on a thread of its own, so
// that a sound server that is slow or does not answer never holds up the thread that asks. Each answer
// comes back as a future, which the asking thread awaits.
class AudioRequests
{
public:
    AudioRequests();
    // Closes.
    ~AudioRequests();

    // From now on every request is answered with its fallback without running, also those that have
    // not begun; one under way is waited for. What asks may go on asking.
    void close();

    AudioRequests(const AudioRequests&) = delete;
    AudioRequests& operator=(const AudioRequests&) = delete;

    // The request must hold nothing that its asker owns: it may run after the asker is gone.
    template<typename T>
    QFuture<T> run(std::function<T()> request, T fallback = T {})
    {
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        post([promise, request = std::move(request), fallback = std::move(fallback)](bool closing) {
            promise->addResult(closing ? fallback : request());
            promise->finish();
        });
        return future;
    }

private:
    // Calls job(false) on the thread in turn, or job(true) once the requests are closing.
    void post(std::function<void(bool closing)> job);

    class Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace Lumivane
