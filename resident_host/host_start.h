// Finding the resident host, or starting it: a client that finds none takes the start lock,
// tries once more, and only then replaces a stale socket and starts a host of its own, which
// then runs in the background, apart from the terminal. Two programs starting at once get one
// host.
#pragma once

#include <memory>
#include <string>

#include "pc/host/settings.h"
#include "pc/link/link_client.h"
#include "resident_host/resident_host.h"

namespace pc::link {

// A connection to the host of `folder`, started with `programs` (and what tells the room of its
// print buffers) when none runs. The folder is made (0700) when missing. Null with the reason in
// `error`.
std::unique_ptr<LinkClient> connect_or_start(const std::string& folder, const Programs& programs,
                                             const host::PlatformSettings& settings, std::string& error,
                                             const PrintRoom& room = {});

// Whether `main` run with `tail` in `folder` would stay resident: a run on a fresh machine of
// the host's kind, its output dropped.
bool would_stay_resident(const ProgramMain& main, std::string_view tail, const std::string& folder,
                         const host::PlatformSettings& settings);

}  // namespace pc::link
