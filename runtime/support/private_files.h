// Files and folders that no other user can change under the program: a
// folder is used only when it is the user's own and closed to other
// writers, and a file at a fixed name is replaced whole through a new file
// that takes the name, never written through a link planted there.
#pragma once

#include <sys/types.h>

#include <string>

namespace brevant {

// Checks a folder for the user's files, making it (mode 0700, and the
// folders above it when `parents`) when it is missing. It must be a real
// folder (not a link), the user's own, with none of the mode bits in
// `refused` (022: nobody else may write to it; 077: nobody else may look
// either). "" when it may be used, else the reason, for a message.
std::string own_folder(const std::string& dir, mode_t refused, bool parents = false);

// Whether this user may put a new file at `path`, as the shell's `>` would
// write there: "" when he may, else the reason, for a message. A file at the
// name that he may not write (read-only to him, mode 0444 as its owner) is
// refused, as are a folder at the name and a folder where he can make no
// file; a link at the name is no refusal (it is replaced, never followed).
std::string may_replace(const std::string& path);

// Writes the bytes to a new file in the folder of `path` and renames it to
// `path`: whatever stood at that name (a link, another file) is replaced,
// never opened or followed, and a reader sees the old contents or the new
// ones. The new file has no name until it is whole (an unnamed file where
// the file system makes one), so a writer killed part-way leaves nothing
// beside the name; what a killed writer left there under a temporary name
// (`.<name>.XXXXXX`, held by no live writer) is removed. A file at the name
// that may_replace refuses is kept and the write refused. A regular file
// already there is rewritten with its own group and mode, and its owner
// where the user may give the file to him (root may; another user's file
// in a shared folder becomes the writer's, with the old group and mode, the
// set-user and set-group bits cleared as a write by another user clears
// them; where the group can't be kept either, the new file's group gets no
// rights); any other file gets `mode` less the process's umask (and, as any
// new file, the group a set-group folder gives). False, with the reason,
// when a step failed; nothing is left behind then.
bool replace_file(const std::string& path, const std::string& bytes, mode_t mode, std::string& reason);
bool replace_file(const std::string& path, const std::string& bytes, mode_t mode);

// The process's file mode creation mask.
mode_t current_umask();

}  // namespace brevant
