/*
 * Loads an INI-style text file into a table keyed by lower-cased (section, key) pairs, plus a list
 * of section names in first-seen order. LoadFile reads the whole file within kMaxFileBytes through
 * host_files. Parse splits the text into trimmed lines, and AddLine updates the current section,
 * which carries from line to line, or stores a value. Find looks values up regardless of case. An
 * unreadable or missing file leaves the document empty while LoadFile still returns true.
 */
#include "feedback/IniDocument.h"

#include <cstdint>
#include <vector>

#include "feedback/WideText.h"
#include "platform/files/HostFiles.h"

static const std::u16string_view kLineSpace = u" \t\n\r\v";

// Both parts are lower-cased, so "Key" and "KEY" in the same section overwrite each other.
static std::pair<std::u16string, std::u16string> TableKey(std::u16string_view section, std::u16string_view key)
{
    return {WideText::Lower(section), WideText::Lower(key)};
}

bool IniDocument::LoadFile(const std::string& path)
{
    if (path.empty())
        return false;
    // The old contents are cleared before reading, so a failed read leaves an empty document
    // rather than the old one.
    Clear();
    m_path = path;
    // Installed beside the library, perhaps through an installer's link: read as the game reads its data
    // (a regular file, without waiting on a pipe, within the bound).
    std::vector<std::uint8_t> text;
    if (host_files::ReadFile(path, text, kMaxFileBytes, host_files::ELinks::kMakersOwn) == host_files::ERead::kRead)
        Parse(reinterpret_cast<const char*>(text.data()), text.size());
    return true;
}

void IniDocument::Clear()
{
    m_path.clear();
    m_values.clear();
    m_sections.clear();
}

void IniDocument::Parse(const char* text, std::size_t length)
{
    std::u16string section;
    std::size_t start = 0;
    while (start < length) {
        std::size_t end = start;
        while (end < length && text[end] != '\n')
            ++end;
        std::size_t cut = end;
        // A CRLF line ending loses its '\r', so Windows-edited files parse the same.
        if (cut > start && text[cut - 1] == '\r')
            --cut;
        const std::u16string line = WideText::FromUtf8(std::string_view(text + start, cut - start));
        AddLine(WideText::Trim(line, kLineSpace), section);
        // A last line without '\n' is still parsed, because the loop runs until start reaches
        // length.
        start = end + 1;
    }
}

void IniDocument::AddLine(std::u16string_view line, std::u16string& section)
{
    if (line.empty() || line[0] == u';' || line.substr(0, 2) == u"//")
        return;
    if (line[0] == u'[') {
        const std::size_t close = line.find(u']');
        if (close == std::u16string_view::npos)
            return;
        // The section name is the untrimmed text between '[' and the first ']'; anything after the
        // ']' is ignored.
        section = std::u16string(line.substr(1, close - 1));
        bool known = false;
        // Section names are listed once regardless of case, keeping the first spelling seen.
        for (const std::u16string& name : m_sections)
            known = known || WideText::EqualsNoCase(name, section);
        if (!known)
            m_sections.push_back(section);
        return;
    }
    const std::size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos) {
        // A line without '=' stores its whole text as a key with an empty value.
        m_values[TableKey(section, line)] = std::u16string();
        return;
    }
    const std::u16string_view key = WideText::Trim(line.substr(0, equals), kLineSpace);
    std::u16string_view value = WideText::Trim(line.substr(equals + 1), kLineSpace);
    // Quote characters at either end of the value are stripped after the whitespace is trimmed.
    value = WideText::Trim(value, u"\"");
    m_values[TableKey(section, key)] = std::u16string(value);
}

std::optional<std::u16string> IniDocument::Find(std::u16string_view section, std::u16string_view key) const
{
    const auto it = m_values.find(TableKey(section, key));
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}
