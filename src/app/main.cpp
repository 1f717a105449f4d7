// lipchain's entry point: parses the command line and runs the chosen mode.
#include "app/command_line.h"

int main(int argc, char** argv) { return lipchain::RunCommandLine(argc, argv); }
