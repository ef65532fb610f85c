// The program entry: no command line, no settings; the main window runs
// until it closes.
#include "app/startup.h"

int main(int argc, char** argv) { return app::RunVelmora(argc, argv); }
