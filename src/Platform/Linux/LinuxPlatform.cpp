#include "LinuxPlatform.h"

namespace Lumivane {

LinuxPlatform::LinuxPlatform()
    : m_gammaTables(RandRGammaTables::sessionDisplay())
{ }

LinuxPlatform::~LinuxPlatform() = default;

} // namespace Lumivane
