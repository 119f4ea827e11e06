// bravik: the game on this computer's terminal or in a window, files, clock and sound card.
#include "flow/game.h"
#include "launcher/front_end.h"

int main(int argc, char** argv) { return bravik::launcher::runFrontEnd(argc, argv, bravik::flow::playOnMachine); }
