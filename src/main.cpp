// bravik: the game on this computer's terminal or in a window, files, clock and sound card.
#include "flow/game.h"
#if BRAVIK_HAVE_WINDOW
#include "platform/window/front_end.h"

int main(int argc, char** argv) { return bravik::platform::runFrontEnd(argc, argv, bravik::flow::playOnMachine); }
#else
#include "platform/posix/real_machine.h"

int main() { return bravik::platform::runOnRealMachine(bravik::flow::playOnMachine); }
#endif
