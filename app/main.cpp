// The launcher's entry: everything happens in the flow; main only passes on its exit code.
#include "launcher/run.h"

int main(int argc, char** argv) { return launcher::runMain(argc, argv); }
