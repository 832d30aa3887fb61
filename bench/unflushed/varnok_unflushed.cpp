// The launcher as the benchmark measures it without the flushes to the disk: the same program
// with the host-call seam's flushes switched off, so that bench/safe_writes.cpp can set the cost
// of the flushes beside the road without them. Built for the benchmarks only, never installed.
#include "launcher/run.h"
#include "platform/host/seam.h"

int main(int argc, char** argv) {
    platform::host::writeSeam().flushes = false;
    return launcher::runMain(argc, argv);
}
