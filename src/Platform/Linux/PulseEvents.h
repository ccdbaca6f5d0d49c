#pragma once

#include "AudioSystem.h"

#include <pulse/subscribe.h>

namespace Lumivane {

// The pulse server's events that a sound-system subscriber is told of.
pa_subscription_mask_t pulseSubscriptionMask();
// What one of those events changed: a card's change (a port's availability) is a change of its devices'
// values, a device or stream that came or went a change of the lists.
AudioChange pulseChangeOf(pa_subscription_event_type_t type);

} // namespace Lumivane
