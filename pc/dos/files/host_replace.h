// Replacing a host file the way a careful Linux program saves one: the new file takes over the
// replaced file's owner, group, permission bits, ACLs and extended attributes (or refuses when it
// cannot), a symbolic link is saved through (the link stays, the file it names is replaced), and
// a name that is not a plain file (a pipe, a device, a terminal) is never renamed over.
#pragma once

#include "pc/service_header.h"

#include <sys/stat.h>

#include <string>

#include "pc/dos/files/host_files.h"

namespace pc {

// What stat(2) said of a name, as host_entry keeps it.
HostEntry host_entry_of(const struct stat& st);

// The entry a name finally stands for: symbolic links followed as far as they lead, also to a
// name that does not exist yet. A link chain too long or a link unreadable: ELOOP or its error.
int host_final_name(const std::string& path, std::string& out);

// True when the name stands for something written in order rather than a file to replace: a
// pipe, a terminal, a device or a socket, or a link into /proc (/dev/stdout names the
// process's own descriptor, whatever it is). What stat(2) says of the name is left in `st` (all
// zero when it says nothing), so that a caller asking more of the name need not ask again.
bool host_is_stream(const std::string& path, struct stat& st);

// Owner, group, extended attributes (ACLs among them) and permission bits of the open file
// `from` onto the open file `to`. EPERM when the user may not give `to` that owner or group;
// anything else that cannot be copied is its error.
int host_keep_identity(int from, int to);

// Replaces the file under `to` by the file `from` in one step. A link at `to` is followed and the
// file it names is replaced; `from` is first moved beside that file (copied there when it lies on
// another file system). The new file takes the identity of the file named `like` when given, else
// of the file it replaces; with neither, it keeps the mode the umask gave it. A `to` that is not
// a plain file: EACCES and nothing changes; an identity that cannot be kept: its error, nothing
// changes, `from` stays where it was. `known`: what was just looked up of the names (see
// ReplaceEntries). The folders whose entries changed are added to `changed`, for the caller to
// put on the disk.
int host_replace(const std::string& from, const std::string& to, std::vector<std::string>& changed,
                 const std::string& like = {}, const ReplaceEntries& known = {});

}  // namespace pc
