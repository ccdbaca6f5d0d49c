#pragma once

#include <memory>

namespace Lumivane {

// Starts the key helper, the one program that may open the keyboards, for this process.
class KeyHelperLauncher
{
public:
    // This process's end of the socket pair to one running helper. Closing it ends the helper, which lets
    // go of everything first.
    class Connection
    {
    public:
        virtual ~Connection() = default;
        // A SOCK_SEQPACKET socket, close-on-exec.
        virtual int fd() const = 0;
    };

    virtual ~KeyHelperLauncher() = default;

    // Nothing when no helper could be started.
    virtual std::unique_ptr<Connection> launch() = 0;
};

} // namespace Lumivane
