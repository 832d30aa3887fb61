// Types shared by the DOS services and the layers they are built from.
#pragma once

namespace platform {

// The four ways a file channel is opened.
enum class OpenMode { input, output, randomAccess, binary };

} // namespace platform
