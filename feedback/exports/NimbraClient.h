// NimbraClient.h: what a host program needs to load libNimbraClient.so and call it, in C++ or in C
// (C11, for char16_t). It includes "feedback/ClientRecords.h": the folder that holds feedback/ (the
// checkout's root) must be on the include path, e.g. -I/path/to/checkout.
// The library exports one symbol, NimbraClient_GetProcByOrdinal; every call is bound through it by
// ordinal (the table below), the way a Windows host binds the client's exports by ordinal only:
// ordinals 1 to 21 are the client's calls, and ordinal 100 hands it the host's own dialogs.
//
//   void* lib = dlopen("libNimbraClient.so", RTLD_NOW | RTLD_LOCAL);
//   auto lookup = (NimbraGetProcByOrdinalFn)dlsym(lib, "NimbraClient_GetProcByOrdinal");
//   auto create = (NimbraCreateSessionFn)lookup(1);
//
// What must stand beside the library: its configuration, or CreateSession answers 0 every time and
// says nothing. That is a file named as the library's own file (a link to it followed) with the
// extension ".ini", so "libNimbraClient.ini" beside "libNimbraClient.so"; an empty one will do. In its
// stead may stand a data library made from such a file by MakeFeedbackData: the one file
// "libNimbraClientData-*.so" there, or with several, "libNimbraClientData-<host program's name>.so".
// The report helper "NimbraSysReport" beside it writes the machine report; without it none is sent.
// The keeper "NimbraKeeper" beside it starts the library's programs (its dialogs, the report helper,
// a web page's opener) and ends them when the host ends; without it a copy of the host (fork) keeps
// each one, which holds a copy of the host's memory while the program runs. Both programs are run only
// where they are files of the host's user or root that no one else may write, in a folder no one else
// may write; a keeper that refuses, ends at once or says nothing for 10 s counts as missing too. Each
// such case says so in one line on stderr beginning "[W] NimbraClient:".
//
// Rules for hosts: the calls may come from any thread, but never two at once. An overlapping call,
// or a failure caught inside the library, puts it out of service for the rest of the process: from
// then on no call does anything and IsSessionEnabled answers 0. The dialog handlers of ordinal 100
// run while CreateSession or EndSessionAndSend is running, the progress ones on the library's own
// thread: a call to any ordinal from inside a handler (IsSessionEnabled in AskConsent, say) overlaps
// that call. It does nothing, the library goes out of service, and only the call that was running
// finishes its work. Strings are NUL-terminated UTF-16.
//
// Two calls block the calling thread; every other one returns at once:
// - CreateSession reads and writes the player's settings file, waiting meanwhile for any other process
//   of hers that changes it; with a stored "yes" and IsShiftDown answering nonzero it shows the consent
//   dialog, and waits for her answer without limit.
// - EndSessionAndSend waits for her answers without limit: the consent dialog where no answer is stored,
//   the beta offer, the cancel question when she presses Cancel. The upload waits for the server at
//   most 30 s a request and 120 s in all (600 s and 1200 s with DEBUG_MODE or WAIT_FOR_SERVER), plus the
//   pauses THROTTLE_NETWORK asks for; the report helper up to 60 s more; a page opened from a dialog up
//   to 10 s; a keeper that says nothing 10 s, once a process, and one that stops 2 s a program.
//   Without dialogs and throttling: at most about 3 minutes (21 with those flags).
// The library must not be unloaded (dlclose) while a call is running on any thread, a dialog handler
// included: unload it, if at all, once EndSessionAndSend has returned and no call is under way.
// A copy of the host made by fork after CreateSession has the session too; ending it there as well
// would upload its events twice. In such a copy the library is out of service (as in a copy made
// during any call, which finds that call still running): nothing is recorded or sent there, and the
// session stays the process's that made it. A copy made before CreateSession, or after
// EndSessionAndSend, may use the library as its own. Whatever copies exist, no wait of the library's
// is held past its limit, and a host that is killed takes the library's dialogs with it.
//
// The records (SessionInit, EventFilterInit, LogSettings) are those of ClientRecords.h, in its field
// order, with the host's natural pointer size.
#pragma once
#include "feedback/ClientRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

// Ordinal 21 copies the log file name into LogSettings::LogFileName. The record carries no size, so
// the buffer must hold kNimbraLogFileNameChars characters; a longer name is cut and always NUL-terminated.
// Ordinal 19 takes at most kNimbraMaxCustomParams name/value pairs; a larger count is cut to it, so a
// wrong count cannot make one event grow without end. A null names or values array gives empty names
// or null values.
#ifdef __cplusplus
constexpr uint32_t kNimbraLogFileNameChars = 260;
constexpr uint32_t kNimbraMaxCustomParams = 4096;
#else
enum { kNimbraLogFileNameChars = 260, kNimbraMaxCustomParams = 4096 };
#endif

// The library's own dialogs, supplied by the host (ordinal 100). Any function left null falls back to
// the library's choice: zenity on a desktop that has it, otherwise no dialog at all, where consent
// counts as not given (nothing is uploaded and nothing is stored), a cancel is never asked for, and
// the beta offer and the thank-you message are not shown.
typedef struct NimbraDialogHandlers {
    uint32_t Size;  // sizeof(NimbraDialogHandlers); lets the record grow
    void* Context;  // passed back to every handler
    // Consent: 206 yes, 207 no, 0 no answer. preselected is 0 or 206; heading is "Help Improve <game>".
    int32_t (*AskConsent)(void* context, const char16_t* heading, int32_t preselected);
    // The join-beta offer; the result is the id of the command that closed it (1 "Close").
    int32_t (*OfferBeta)(void* context, const char16_t* betaUrl);
    // Cancel confirmation: 206 cancel this session, 207 go on, 208 cancel and end participation.
    int32_t (*ConfirmCancel)(void* context);
    void (*ShowMessage)(void* context, const char16_t* caption, const char16_t* text);
    int32_t (*OpenWebPage)(void* context, const char16_t* url);  // nonzero: the page was opened
    int32_t (*IsShiftDown)(void* context);  // asked at session start: nonzero asks for consent again
    // The progress window. These run on the library's progress thread only, ProgressUpdate and
    // ProgressCancelRequested every 100 ms while the window is open.
    void (*ProgressOpen)(void* context, const char16_t* title, const char16_t* notice);
    void (*ProgressUpdate)(void* context, const char16_t* status, const char16_t* dots, double fraction,
                           int32_t visible, int32_t cancelEnabled);
    int32_t (*ProgressCancelRequested)(void* context);  // nonzero once per press of Cancel or close
    void (*ProgressClose)(void* context);
} NimbraDialogHandlers;

// Ordinals 1 to 21, and the Linux addition 100.
typedef uint8_t (*NimbraCreateSessionFn)(const SessionInit* init);                                 // 1
typedef uint8_t (*NimbraIsSessionEnabledFn)(void);                                                  // 2
typedef void (*NimbraSetClientTimeOffsetFn)(double seconds);                                        // 3
typedef void (*NimbraEndSessionAndSendFn)(const char16_t* finishReason);                            // 4
typedef void (*NimbraRecordStartGameFn)(double gameTime, const char16_t* mode);                     // 5
typedef void (*NimbraRecordEndGameFn)(double gameTime, const char16_t* mode, double score,
                                      const char16_t* reason);                                      // 6
typedef void (*NimbraRecordEnterLevelFn)(double gameTime, const char16_t* num, const char16_t* type); // 7
typedef void (*NimbraRecordExitLevelFn)(double gameTime, const char16_t* num, const char16_t* type,
                                        double score, const char16_t* reason);                      // 8
typedef void (*NimbraRecordUIScreenChangeFn)(double gameTime, const char16_t* name);                // 9
typedef void (*NimbraRecordUIControlChangeFn)(double gameTime, const char16_t* name, const char16_t* value,
                                              int32_t level);                                       // 10
typedef void (*NimbraRecordMouseButtonChangeFn)(double gameTime, const char16_t* player, int32_t button,
                                                int32_t upDown, int32_t x, int32_t y, int32_t level); // 11
typedef void (*NimbraRecordKeyChangeFn)(double gameTime, const char16_t* player, uint32_t vkey,
                                        int32_t upDown, int32_t level);                             // 12
typedef void (*NimbraRecordActionFn)(double gameTime, const char16_t* player, const char16_t* type,
                                     const char16_t* value, int32_t level);                         // 13, 14
typedef void (*NimbraRecordPowerUpFn)(double gameTime, const char16_t* player, const char16_t* type,
                                      const char16_t* how, int32_t level);                          // 15, 16
typedef void (*NimbraRecordStatChangedFn)(double gameTime, const char16_t* player, const char16_t* type,
                                          double value, int32_t level);                             // 17
typedef void (*NimbraRecordStatChangedIntervalFn)(double gameTime, double minIntervalSeconds,
                                                  const char16_t* player, const char16_t* type, double value,
                                                  int32_t level);                                   // 18
typedef void (*NimbraRecordCustomEventFn)(const char16_t* name, double gameTime, const char16_t* const* names,
                                          const char16_t* const* values, uint32_t count,
                                          int32_t level);                                           // 19
typedef void (*NimbraSetLogSettingsFn)(const LogSettings* settings);                                // 20
typedef void (*NimbraGetLogSettingsFn)(LogSettings* out);                                           // 21
typedef void (*NimbraSetDialogHandlersFn)(const NimbraDialogHandlers* handlers);  // 100; null: the defaults

// The one exported symbol: the function of an ordinal, or null for an ordinal the library lacks.
typedef void* (*NimbraGetProcByOrdinalFn)(uint32_t ordinal);
__attribute__((visibility("default"))) void* NimbraClient_GetProcByOrdinal(uint32_t ordinal);

#ifdef __cplusplus
}  // extern "C"
#endif
