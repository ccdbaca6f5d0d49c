#pragma once

#include "Platform.h"
#include "SimulatedAVServiceDirectory.h"
#include "SimulatedAudioSystem.h"
#include "SimulatedInputAccess.h"
#include "SimulatedLoginItemService.h"
#include "SimulatedProcesses.h"
#include "VirtualClock.h"

namespace Lumivane {

// The simulated backend: virtual time and scriptable devices. Tests build one and hand it in.
class SimulatedPlatform final : public Platform
{
public:
    SimulatedPlatform();
    ~SimulatedPlatform() override;

    Clock& clock() override { return m_clock; }
    AVServiceDirectory& avServices() override { return m_avServices; }
    AudioSystem& audio() override { return m_audio; }
    Processes& processes() override { return m_processes; }
    InputAccess& inputAccess() override { return m_inputAccess; }
    LoginItemService& loginItems() override { return m_loginItems; }

    VirtualClock& virtualClock() { return m_clock; }
    SimulatedAVServiceDirectory& simulatedAVServices() { return m_avServices; }
    SimulatedAudioSystem& simulatedAudio() { return m_audio; }
    SimulatedProcesses& simulatedProcesses() { return m_processes; }
    SimulatedInputAccess& simulatedInputAccess() { return m_inputAccess; }
    SimulatedLoginItemService& simulatedLoginItems() { return m_loginItems; }

private:
    VirtualClock m_clock;
    SimulatedAVServiceDirectory m_avServices;
    SimulatedAudioSystem m_audio;
    SimulatedProcesses m_processes;
    SimulatedInputAccess m_inputAccess;
    SimulatedLoginItemService m_loginItems;
};

} // namespace Lumivane
