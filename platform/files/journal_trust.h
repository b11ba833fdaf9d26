// Whose save journal festra applies to a file: only one that nobody could use
// to write the file who may not write it already. Its owner must be able to
// write the file by the file's own permissions (root; the file's owner where
// the owner may write; a member of the file's group, by the group database,
// where the group may; anyone where others may), and whoever else may write
// the journal must be able to write the file as well. The journal's group
// means nothing by itself: in a set-group-ID directory every new file has the
// directory's group. An ACL of the file that lets more users write it is not
// read: their journals are not trusted.
#pragma once

#include <sys/stat.h>

#include <string>

namespace festra {

bool JournalTrusted(const struct stat& journal, const struct stat& file);

// The user's name for a message, or the number where the user has none.
std::string UserName(uid_t uid);

}  // namespace festra
