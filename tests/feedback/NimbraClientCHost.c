/* NimbraClientCHost.c: a host written in C (C11), built with -pedantic and every warning an error,
 * against the header as it stands, with the checkout's root on the include path. It loads the library
 * named on its command line, binds every ordinal and makes the calls a host makes when nothing stands
 * beside the library: CreateSession answers 0, and nothing else does anything. Exit code 0: all held. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "feedback/exports/NimbraClient.h"

/* ISO C has no cast from an object pointer to a function pointer: the bytes are copied. */
#define BIND(target, pointer) memcpy(&(target), &(pointer), sizeof(target))

int main(int argc, char** argv)
{
    void* library = argc > 1 ? dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) : NULL;
    void* found = library != NULL ? dlsym(library, "NimbraClient_GetProcByOrdinal") : NULL;
    NimbraGetProcByOrdinalFn lookup = NULL;
    NimbraCreateSessionFn create = NULL;
    NimbraIsSessionEnabledFn enabled = NULL;
    NimbraRecordCustomEventFn custom = NULL;
    NimbraGetLogSettingsFn getLog = NULL;
    NimbraEndSessionAndSendFn end = NULL;
    void* entry = NULL;
    uint32_t ordinal = 0;
    SessionInit init;
    LogSettings log;
    char16_t name[kNimbraLogFileNameChars];
    const char16_t* names[1] = {u"text"};
    const char16_t* values[1] = {u"from C"};
    if (found == NULL) {
        fprintf(stderr, "cannot load %s: %s\n", argc > 1 ? argv[1] : "(no library named)", dlerror());
        return 2;
    }
    BIND(lookup, found);
    for (ordinal = 1; ordinal <= 21; ++ordinal) {
        if (lookup(ordinal) == NULL) {
            fprintf(stderr, "ordinal %u is missing\n", (unsigned)ordinal);
            return 3;
        }
    }
    if (lookup(100) == NULL || lookup(22) != NULL)
        return 4;
    entry = lookup(1);
    BIND(create, entry);
    entry = lookup(2);
    BIND(enabled, entry);
    entry = lookup(19);
    BIND(custom, entry);
    entry = lookup(21);
    BIND(getLog, entry);
    entry = lookup(4);
    BIND(end, entry);

    memset(&init, 0, sizeof init);
    init.Flags = SessionFlags_UNATTENDED_MODE | SessionFlags_NO_DXDIAG;
    init.Version = 0x10006;
    init.GameName = u"Palmora";
    init.ServiceUrl = u"http://127.0.0.1:9/data/dataservice.asmx";
    if (create(NULL) != 0 || create(&init) != 0 || enabled() != 0)
        return 5; /* no configuration beside the library: no session */
    custom(u"Ignored", 1.0, names, values, 1, 0);
    memset(&log, 0, sizeof log);
    log.LogFileName = name;
    getLog(&log);
    end(u"quit");
    dlclose(library); /* no call is running */
    return 0;
}
