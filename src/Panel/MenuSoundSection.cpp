/*
 * Filters and words the sound block's lists from the devices handed in, keeping no state. The rows
 * shown and the count of the rest use the same filter and the same limit.
 */
#include "MenuSoundSection.h"

#include <algorithm>

namespace Lumivane {

namespace {

QList<AudioDevice> inactive(const QList<AudioDevice>& outputs)
{
    QList<AudioDevice> found;
    std::copy_if(outputs.cbegin(), outputs.cend(), std::back_inserter(found),
        [](const AudioDevice& device) { return !device.isActive; });
    return found;
}

} // namespace

QList<AudioDevice> MenuSoundSection::shownOutputs(const QList<AudioDevice>& outputs)
{
    const QList<AudioDevice> others = inactive(outputs).mid(0, otherOutputsShown);
    QList<AudioDevice> shown;
    // Going through the full list again, rather than joining two lists, keeps the devices in their
    // given order. For A, B, C, D, E with C active, the others are A, B and D, so A, B, C, D are
    // shown and one is left out.
    std::copy_if(outputs.cbegin(), outputs.cend(), std::back_inserter(shown),
        [&](const AudioDevice& device) { return device.isActive || others.contains(device); });
    return shown;
}

int MenuSoundSection::moreCount(const QList<AudioDevice>& outputs)
{
    // Five inactive outputs give 2; two would give -1, which becomes 0 and so yields no link.
    return std::max(0, int(inactive(outputs).size()) - otherOutputsShown);
}

QString MenuSoundSection::moreLink(const QList<AudioDevice>& outputs)
{
    const int more = moreCount(outputs);
    if (more == 0)
        return {};
    return QString::number(more) + QStringLiteral(" more in ") + settingsLink;
}

QString MenuSoundSection::activeInputName(const QList<AudioDevice>& inputs)
{
    const auto active = std::find_if(
        inputs.cbegin(), inputs.cend(), [](const AudioDevice& device) { return device.isActive; });
    return active == inputs.cend() ? QString() : active->name;
}

QString MenuSoundSection::inputChevron(bool showsInput)
{
    return showsInput ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
}

QString MenuSoundSection::inputAccessibilityValue(bool showsInput)
{
    return showsInput ? QStringLiteral("expanded") : QStringLiteral("collapsed");
}

} // namespace Lumivane
