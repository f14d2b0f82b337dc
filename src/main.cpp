// The entry point: the whole run lives in the shell (src/shell/startup.cpp).
#include "shell/startup.h"

int main(int argc, char **argv) { return shell_main(argc, argv); }
