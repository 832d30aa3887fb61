#include "launcher/run.h"

namespace launcher {

int runMain(int, char**) { return 0; }

} // namespace launcher
