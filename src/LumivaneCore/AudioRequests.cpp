/*
 * A single thread takes jobs from a queue guarded by a mutex and runs them in order. Closing sets
 * a flag, after which the thread hands the remaining jobs true and ends; later jobs are answered
 * by whoever posts them.
 */
#include "AudioRequests.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Lumivane {

class AudioRequests::Worker
{
public:
    Worker()
        : m_thread([this] { run(); })
    { }

    ~Worker() { close(); }

    void close()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_wake.notify_one();
        // The destructor closes again after an explicit close, when the thread is already joined.
        if (m_thread.joinable())
            m_thread.join();
    }

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void post(std::function<void(bool)> job)
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_closing) {
                m_jobs.push_back(std::move(job));
                m_wake.notify_one();
                return;
            }
        }
        // Runs on the caller's thread, outside the lock, so that the future is still finished.
        job(true);
    }

private:
    void run()
    {
        for (;;) {
            std::function<void(bool)> job;
            bool closing = false;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_closing || !m_jobs.empty(); });
                // Only an empty queue ends the loop, so no waiting job is dropped on closing.
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                closing = m_closing;
            }
            // The lock is released by now, so others can post while a slow job runs.
            job(closing);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void(bool)>> m_jobs;
    bool m_closing = false;
    // Last, so that it starts once the queue exists.
    std::thread m_thread;
};

AudioRequests::AudioRequests()
    : m_worker(std::make_unique<Worker>())
{ }

AudioRequests::~AudioRequests() = default;

void AudioRequests::close()
{
    m_worker->close();
}

void AudioRequests::post(std::function<void(bool closing)> job)
{
    m_worker->post(std::move(job));
}

} // namespace Lumivane
