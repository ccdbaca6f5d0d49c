#include "LinuxPlatform.h"

namespace Lumivane {

LinuxPlatform::LinuxPlatform()
    : m_avServices(m_clock, QStringLiteral("/"))
{ }

LinuxPlatform::~LinuxPlatform() = default;

} // namespace Lumivane
