// OthersAccess.h: whether anyone but this user (and root) may write a file or change what a folder
// holds, from its owner and mode bits and from who is in its group.
//
// Debian gives each user a group of her own (user private groups), whose only member is she. With
// umask 002, the usual companion of that scheme, her folders are 0775 and her files 0664: bits
// that give nobody else anything. So for what runs no code (her configuration, her stores and
// their hard-link backups) a group's write bit counts only where someone besides this user can use
// it: the group has another member (listed in any entry of the group database with its id, or a
// user whose primary group it is; a group that can't be looked up counts as shared). OpenSSH as
// Debian ships it makes the same exception. Byte code is judged without it (see
// host_files::OthersMayWriteIn): a user directory may answer for a member and never list him.
#pragma once

#include <sys/types.h>

struct stat;

namespace host_files {

bool IsOwnOrRoot(uid_t owner);
// Anyone but this user and root in the group; asked of the user and group databases once per
// group and process (an entry of either that can't be read counts as someone).
bool GroupHasOtherMembers(gid_t group);
// Whether the mode bits of `st` let anyone but this user and root write it, judged by them and
// the group's members alone: everyone may, or the group may and has another member.
bool ModeLetsOthersWrite(const struct stat& st);
// Whether a folder (its stat), judged by itself, lets someone else rename or replace what it
// holds: another user's, or one others may write that is not sticky (sticky keeps others from
// replacing what is ours).
bool LetsOthersChange(const struct stat& folder);
// Whether someone but this user and root may add names to the folder (its stat): another user's
// folder, or one others may write (a sticky folder too: it keeps others from replacing names, not
// from adding theirs). The folders above it do not count: whoever may rename them can't add a name
// in this one.
bool OthersMayAddNames(const struct stat& folder);
// Whether someone but this user and root may give the name of `entry` (its stat, not following a
// link) in the open folder to another file: the folder lets others change what it holds, or it is
// sticky, others may write it and the entry is another user's.
bool OthersMayRename(int folder, const struct stat& entry);

}  // namespace host_files
