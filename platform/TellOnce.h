// TellOnce.h: the feedback client's word to its host. The library keeps no log file: what it has to
// say goes to the host's standard error, each line once per process however often it comes up.
#pragma once

#include <string>

void TellOnce(const std::string& line);
