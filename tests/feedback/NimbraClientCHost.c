/* NimbraClientCHost.c: a host in C11 against the header as it stands. It loads the library named on
 * its command line and makes the calls a host makes when nothing stands beside the library:
 * CreateSession answers 0, and nothing else does anything. Exit code 0: all held. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "feedback/exports/NimbraClient.h"

/* ISO C has no cast from an object pointer to a function pointer: the bytes are copied. */
#define BIND(type, name, entry) type name; do { void* bound_ = (entry); memcpy(&name, &bound_, sizeof name); } while (0)

int main(int argc, char** argv)
{
    void* library = argc > 1 ? dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) : NULL;
    void* found = library != NULL ? dlsym(library, "NimbraClient_GetProcByOrdinal") : NULL;
    if (found == NULL) {
        fprintf(stderr, "cannot load %s: %s\n", argc > 1 ? argv[1] : "(no library named)", dlerror());
        return 2;
    }
    BIND(NimbraGetProcByOrdinalFn, lookup, found);
    BIND(NimbraCreateSessionFn, create, lookup(1));
    BIND(NimbraIsSessionEnabledFn, enabled, lookup(2));
    BIND(NimbraEndSessionAndSendFn, end, lookup(4));
    BIND(NimbraRecordCustomEventFn, custom, lookup(19));
    BIND(NimbraGetLogSettingsFn, getLog, lookup(21));

    const SessionInit init = {.Flags = SessionFlags_UNATTENDED_MODE | SessionFlags_NO_DXDIAG, .Version = 0x10006,
                              .GameName = u"Palmora", .ServiceUrl = u"http://127.0.0.1:9/data/dataservice.asmx"};
    if (create(NULL) != 0 || create(&init) != 0 || enabled() != 0)
        return 5; /* no configuration beside the library: no session */
    const char16_t* names[1] = {u"text"};
    const char16_t* values[1] = {u"from C"};
    custom(u"Ignored", 1.0, names, values, 1, 0);
    char16_t name[kNimbraLogFileNameChars];
    LogSettings log = {.LogFileName = name};
    getLog(&log);
    end(u"quit");
    dlclose(library); /* no call is running */
    return 0;
}
