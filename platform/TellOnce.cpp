/*
 * Writes a line to standard error only the first time that exact text comes, across all threads.
 */
#include "platform/TellOnce.h"

#include <cstdio>
#include <mutex>
#include <set>

void TellOnce(const std::string& line)
{
    static std::mutex s_lock;
    static std::set<std::string> s_told;
    const std::lock_guard<std::mutex> hold(s_lock);
    if (s_told.insert(line).second)
        std::fprintf(stderr, "%s\n", line.c_str());
}
