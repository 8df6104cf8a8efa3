// PrintableText.h: what the game quotes from a file (a script line, a name or value from the
// data) made safe to show on a terminal and in the log. A control byte, or a byte that is no part
// of UTF-8 text, is shown as its code ("\x1b"), so that a file can't set a terminal's title, clear
// its screen or colour it. Tabs and line breaks stay: the log's own lines use them.
#pragma once

#include <string>
#include <string_view>

std::string PrintableText(std::string_view text);
