// Types shared by the DOS services and the layers they are built from.
#pragma once

namespace platform {

// The four ways a file channel is opened.
enum class OpenMode { input, output, randomAccess, binary };

// Whether a file written through a channel is flushed to the disk (its data, then its directory)
// before closing it returns: for the settings that must survive a power cut.
enum class Durability { ordinary, flushed };

} // namespace platform
