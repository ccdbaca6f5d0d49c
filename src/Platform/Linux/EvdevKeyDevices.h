#pragma once

#include "KeyDevices.h"
#include "UniqueFd.h"

namespace Lumivane {

// The kernel's event devices under /dev/input, held with EVIOCGRAB, and a uinput keyboard that passes
// keys on. Every descriptor is opened close-on-exec, so no child process keeps a device held.
class EvdevKeyDevices final : public KeyDevices
{
public:
    // `devices` stands for /dev; tests point it elsewhere.
    explicit EvdevKeyDevices(QString devices = QStringLiteral("/dev"));

    // The name of the pass-through keyboard, which the tap never holds itself.
    static QString sinkName();

    QStringList devicePaths() override;
    std::unique_ptr<KeyDevice> open(const QString& path) override;
    std::unique_ptr<KeySink> createSink(const KeyCapabilities& capabilities) override;
    int changesFd() override;
    void consumeChanges() override;

private:
    QString m_devices;
    UniqueFd m_changes;
    bool m_changesTried = false;
};

} // namespace Lumivane
