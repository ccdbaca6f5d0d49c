#include "SilentOutputs.h"

#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace Lumivane::SilentOutputs {

bool apply()
{
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0)
        return false;
    const bool silenced
        = ::dup2(null, STDOUT_FILENO) == STDOUT_FILENO && ::dup2(null, STDERR_FILENO) == STDERR_FILENO;
    ::close(null);
    // The default handler writes what failed, and then waits for nothing but it: ended here, the kernel
    // lets go of every keyboard at once.
    std::set_terminate([] { ::_exit(failedStatus); });
    return silenced;
}

} // namespace Lumivane::SilentOutputs
