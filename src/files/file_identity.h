#pragma once

#include <sys/stat.h>

namespace files {

// Gives the file `to` the owner, group, mode and extended attributes (ACLs are among them)
// of `from`, whose status is `fromInfo`, and removes attributes `to` has that `from` lacks.
// False when any of them could not be carried over exactly: then `to` would not be the
// same file to everyone.
bool CopyIdentity(int from, const struct stat& fromInfo, int to);

}  // namespace files
