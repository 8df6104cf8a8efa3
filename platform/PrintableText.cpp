// PrintableText.cpp: control bytes and stray bytes written as their codes.
#include "platform/PrintableText.h"

namespace {

bool IsPrintableAscii(unsigned char c)
{
    return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n';
}

// The length a UTF-8 character that starts with this byte has; 0 for a byte that starts none
// (a continuation byte, an overlong encoding of ASCII, past U+10FFFF).
std::size_t LengthFromLead(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The length of the UTF-8 character at `at`; 0 for a stray or cut-off byte, and for the C1
// controls (U+0080 to U+009F), which some terminals obey as they do ESC sequences.
std::size_t CharacterLength(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return IsPrintableAscii(lead) ? 1 : 0;
    const std::size_t length = LengthFromLead(lead);
    if (length == 0 || length > text.size() - at)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 0;
    }
    if (lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0)
        return 0;
    return length;
}

}  // namespace

std::string PrintableText(std::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterLength(text, at);
        if (length > 0) {
            shown.append(text.substr(at, length));
            at += length;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[at++]);
        shown += "\\x";
        shown += kHex[c >> 4];
        shown += kHex[c & 0xF];
    }
    return shown;
}
