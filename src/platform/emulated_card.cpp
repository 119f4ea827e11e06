/*
 * Puts the relay between clock and handler, so the clock only ever points at the relay.
 */
#include "platform/emulated_card.h"

namespace bravik::platform {

TickHandler* EmulatedCard::setHandler(TickHandler* handler) {
  TickHandler* previous = relay_.handler;
  relay_.handler = handler;
  // A null handler detaches the relay too.
  clock_.setHandler(handler != nullptr ? &relay_ : nullptr);
  return previous;
}

}  // namespace bravik::platform
