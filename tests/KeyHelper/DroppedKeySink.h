#pragma once

#include "KeyTap/KeyDevices.h"

#include <span>

namespace Lumivane::Testing {

// A pass-through keyboard that takes every key and sends none on, for taps whose passed keys no test reads.
class DroppedKeySink final : public KeySink
{
public:
    explicit DroppedKeySink(const KeyCapabilities& capabilities)
        : m_capabilities(capabilities)
    { }
    const KeyCapabilities& capabilities() const override { return m_capabilities; }
    bool write(std::span<const InputEvent>) override { return true; }

private:
    KeyCapabilities m_capabilities;
};

} // namespace Lumivane::Testing
