#include "engine/run/cli.h"

int main(int argc, char** argv) { return ae::cli_main(argc, argv); }
