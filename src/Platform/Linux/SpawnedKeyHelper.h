#pragma once

#include "KeyHelperLauncher.h"

#include <string>

namespace Lumivane {

// Runs the installed key helper as a child process with its end of the socket pair as standard input.
class SpawnedKeyHelper final : public KeyHelperLauncher
{
public:
    // The helper where the input-access install puts it.
    SpawnedKeyHelper();
    // For tests: another program in its place.
    explicit SpawnedKeyHelper(std::string program);

    static std::string installedProgram();

    std::unique_ptr<Connection> launch() override;

private:
    const std::string m_program;
};

} // namespace Lumivane
