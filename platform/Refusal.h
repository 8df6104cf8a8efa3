// Refusal.h: something the game did not do, as one value: what, which file, and why. The log line,
// the line on stderr and the player's window are each made from it here, so that none of them is
// read back from another or says other than the others.
//
//     const Refusal refused = Refusal::Of(ERefusal::kUnreadable, "data\\save.dat", reason);
//     log(refused.LogLine()); window(refused.WindowText());
#pragma once

#include "platform/files/FileReason.h"

#include <string>

enum class ERefusal {
    kStart,             // the start can't go on: `subject` says what was not done
    kNotTaken,          // a file of the player's not taken as hers (a link, a hard link others may
                        // have made, one not opened without /proc); left as it is for this run
    kUnreadable,        // a file of the player's that can't be read; left as it is for this run
    kSaveFailed,        // a file that can't be written; the next save tries again
    kFolderUnwritable,  // the data folder can't be written; progress is not kept
};

struct Refusal {
    ERefusal kind = ERefusal::kStart;
    std::string area;     // kStart: the part of the game that refused, for the log ("Resource", "Engine")
    std::string subject;  // the file or folder as the game names it ("data\save.dat"); kStart: what
                          // was not done ("Can't load AngelScript file effects/effects.as")
    host_files::FileReason why;

    static Refusal Start(std::string area, std::string what, host_files::FileReason why = host_files::FileReason());
    static Refusal Of(ERefusal kind, std::string gamePath, host_files::FileReason why);

    bool IsSet() const { return !subject.empty(); }
    std::string LogLine() const;     // "[W] File data\save.dat: a link stands at its name; it is not read, ..."
    std::string StderrLine() const;  // what the player who started the run reads on stderr; "" for none
    std::string WindowText() const;  // the window's text, in lines that fit it; "" for none (kStart)
};
