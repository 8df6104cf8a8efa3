// StoreNotices.h: what the player stores have to tell the player, kept until the shell shows it.
//
// The stores sit below every screen, so they report upward through this queue: a save that
// fails, a data folder that cannot be written, or a file of the player's that is not read (and
// so left as it is), becomes a notice that the shell takes to open a window. A notice is the
// refusal itself (Refusal.h), from which the log line, the line on stderr and the window's text
// are each made. A failing file gives one notice (and one line on stderr) until a save of it
// succeeds again; the log gets every failure. Log lines wait here while the log is held: the
// profile store loads before the engine opens the log, and what it finds must still reach the log.
#pragma once

#include "platform/Refusal.h"

#include <string>

namespace store_notices {

using Notice = Refusal;  // kSaveFailed, kFolderUnwritable, kNotTaken or kUnreadable

void HoldLog();     // keep log lines from now on
void ReleaseLog();  // write the kept lines to the engine's log, then log straight away again
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

void SaveFailed(const std::string& gamePath, const std::string& reason);
void SaveSucceeded(const std::string& gamePath);
void FolderUnwritable(const std::string& gamePath, const std::string& reason);
// A file of the player's (the configuration, a store) that is not read: one not taken as hers
// (kNotTaken: "[W] File data\save.dat: a link stands at its name; it is not read, and this run
// writes nothing over it") or one that can't be read (kUnreadable: "[W] File data\save.dat can't
// be read (Permission denied; it belongs to root); this run writes nothing over it"); logged and
// queued. It stays as it is: IsLeftAlone tells the writers for the rest of the run, and the next
// start reads it again.
void NotRead(ERefusal kind, const std::string& gamePath, const host_files::FileReason& why);
bool IsLeftAlone(const std::string& gamePath);

bool TakeNotice(Notice& out);  // the oldest notice not yet taken
void Clear();                  // forgets notices, failing files and kept lines (a new run)

}  // namespace store_notices
