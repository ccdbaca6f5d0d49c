#include "LinuxPlatform.h"

namespace Lumivane {

LinuxPlatform::LinuxPlatform()
    : m_avServices(m_clock, QStringLiteral("/"))
    , m_gammaTables(RandRGammaTables::sessionDisplay())
{ }

LinuxPlatform::~LinuxPlatform() = default;

} // namespace Lumivane
