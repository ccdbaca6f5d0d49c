#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace Lumivane {

class AudioSubscription;
class Platform;
enum class AudioChange;

// Listens for any change of the sound devices, defaults, players, volumes or mute, and calls its owner
// back once per burst of changes, on the thread it lives on (the main thread). Listening starts with
// the watcher and ends when it is destroyed.
class SystemAudioWatcher final : public QObject
{
    Q_OBJECT

public:
    SystemAudioWatcher(Platform& platform, std::function<void()> onChange, QObject* parent = nullptr);
    ~SystemAudioWatcher() override;

    // A callback is due and has not run yet.
    bool isPending() const { return m_pending; }

private:
    void listChanged();
    void changed();

    Platform& m_platform;
    std::function<void()> m_onChange;
    bool m_pending = false;
    std::unique_ptr<AudioSubscription> m_subscription;
};

} // namespace Lumivane
