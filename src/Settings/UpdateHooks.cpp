/*
 * Keeps one optional set of hooks for the whole process, and builds a set that does nothing.
 */
#include "UpdateHooks.h"

namespace Lumivane {

namespace {

std::optional<UpdateHooks>& slot()
{
    static std::optional<UpdateHooks> hooks;
    return hooks;
}

} // namespace

const std::optional<UpdateHooks>& UpdateHooks::current()
{
    return slot();
}

void UpdateHooks::setCurrent(std::optional<UpdateHooks> hooks)
{
    slot() = std::move(hooks);
}

UpdateHooks UpdateHooks::standIn()
{
    const auto off = [] { return false; };
    const auto ignore = [](bool) {};
    const auto nothing = [] {};
    const auto noReason = []() -> std::optional<QString> { return std::nullopt; };
    // Filled by position in the order the fields are declared; two swapped switches would still
    // compile.
    return { off, ignore, off, ignore, off, ignore, nothing, nothing, noReason };
}

} // namespace Lumivane
