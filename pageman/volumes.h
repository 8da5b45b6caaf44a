// Mounting a text volume: the diskette prompt, and the reopening of the volume's descriptor
// under the new letter.
#pragma once

#include <cstdint>

#include "pageman/viewer.h"

namespace pageman {

// Makes `letter` the mounted volume; false when the user cancelled the prompt (the caller then
// repaints its screen). No volume counts as mounted after a cancel that follows a failed open.
bool mount_volume(Viewer& v, uint8_t letter);

}  // namespace pageman
