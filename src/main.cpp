// bravik: the game on this computer's terminal, files, clock and sound card.
#include "flow/game.h"
#include "platform/posix/real_machine.h"

int main() { return bravik::platform::runOnRealMachine(bravik::flow::playOnMachine); }
