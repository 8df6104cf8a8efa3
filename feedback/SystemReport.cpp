/*
 * Builds the machine report as UTF-16 text. Start() writes fixed headings, creates a private
 * temporary file and starts the helper with that file's path as its only argument. Read() waits
 * for the helper until the deadline or a cancel, kills it, and appends either the file's contents
 * or an HRESULT-style failure line. It then masks the machine name and removes the file. Failures
 * never return early to the caller as errors: they become lines in the text. Read() only does work
 * after a successful Start().
 */
#include "feedback/SystemReport.h"

#include "feedback/WideText.h"
#include "platform/http/ModulePath.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Errors travel as HRESULT values of the Win32 facility, the form the service's reports use.
std::string HresultLine(const char* what, int error)
{
    // Only the low 16 bits of the error survive under the 0x8007 prefix, so an errno of 13 reads
    // "hresult = 0x8007000D".
    char line[80];
    std::snprintf(line, sizeof line, "%s failure, hresult = 0x%08X\r\n", what,
                  0x80070000u | (static_cast<std::uint32_t>(error) & 0xFFFFu));
    return line;
}

std::string Banner(const char* title)
{
    std::string line;
    // Forty repetitions of "-=" make an 80-character rule.
    for (int i = 0; i < 40; ++i) line += "-=";
    return std::string(title) + "\r\n\r\n" + line + "\r\n\r\n";
}

bool IsWhite(char16_t c)
{
    // 0xA0 (no-break space) counts as white as well.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0xA0;
}

bool OnlyWhiteSince(const std::u16string& text, std::size_t lineStart, std::size_t at)
{
    // An empty range (lineStart equal to at) counts as all white.
    for (std::size_t i = lineStart; i < at; ++i) {
        if (!IsWhite(text[i])) return false;
    }
    return true;
}

}  // namespace

SystemReport::SystemReport(std::string helperPath, unsigned waitMs)
    : m_helperPath(std::move(helperPath)), m_nWaitMs(waitMs)
{
}

std::string SystemReport::DefaultHelperPath()
{
    return http_layer::FolderOf(http_layer::ThisModulePath()) + kHelperName;
}

void SystemReport::RemoveLeftovers()
{
    http_layer::PrivateTempFile::RemoveLeftovers(kFilePrefix);
}

void SystemReport::AppendAscii(const std::string& text)
{
    m_text += WideText::FromUtf8(text);
}

void SystemReport::Start()
{
    const std::string rule(80, '-');
    AppendAscii("INSTALLED SOFTWARE\r\n" + rule + "\r\n\r\n");
    // No .NET on this platform: the heading stays, with no version lines under it.
    AppendAscii("------------------------\r\nMicrosoft .NET Framework\n------------------------\r\n\r\n");
    AppendAscii("DXDIAG RUN\r\n" + rule + "\r\n\r\n");

    // Both this failure and a refused or failed start are reported under the "CreateProcess"
    // label. m_bStarted stays false, so a later Read() returns false and adds nothing.
    if (!m_file.Create(kFilePrefix)) {
        AppendAscii(HresultLine("CreateProcess", m_file.Error()));
        return;
    }
    // When MayRun refuses, the helper is not started at all and EACCES stands in as the error
    // code.
    const bool mayRun = CChildProcess::MayRun(m_helperPath, "no machine report is sent");
    if (!mayRun || !m_process.Start(m_helperPath, {m_file.Path()})) {
        AppendAscii(HresultLine("CreateProcess", mayRun ? m_process.StartError() : EACCES));
        // The helper never ran, so its file is deleted now rather than left in the temporary
        // folder.
        m_file.Remove();
        return;
    }
    m_bStarted = true;
}

bool SystemReport::IsRunning()
{
    return m_bStarted && m_process.Running();
}

void SystemReport::AppendReadFailure(http_layer::PrivateTempFile::ReadResult result)
{
    using ReadResult = http_layer::PrivateTempFile::ReadResult;
    // OpenFailed maps to "CreateFile", TooLarge to "GetFileSize", and any other result to
    // "ReadFile".
    const char* what = result == ReadResult::OpenFailed ? "CreateFile"
                     : result == ReadResult::TooLarge   ? "GetFileSize"
                                                        : "ReadFile";
    AppendAscii(HresultLine(what, m_file.Error()));
}

bool SystemReport::Read(const std::function<bool()>& cancelled)
{
    if (!m_bStarted) return false;
    // Cleared before waiting, so a second Read() returns false at once and IsRunning() answers
    // false.
    m_bStarted = false;
    bool finished = false;
    switch (m_process.WaitForEnd(std::chrono::steady_clock::now() + std::chrono::milliseconds(m_nWaitMs), cancelled)) {
    case CChildProcess::EWait::kEnded:
        finished = true;
        break;
    case CChildProcess::EWait::kCancelled:
        AppendAscii(Banner("USER CANCELLED - DATA IS LIKELY INCOMPLETE"));
        break;
    case CChildProcess::EWait::kTimedOut:
        AppendAscii(Banner("TIMEOUT OCCURRED - DATA IS LIKELY INCOMPLETE"));
        break;
    }
    // A helper still writing would change the file under us; what it wrote so far is kept.
    m_process.Kill();

    std::vector<std::uint8_t> bytes;
    // Output above kMaxHelperOutputBytes is not appended; it becomes a "GetFileSize" failure line
    // instead.
    const auto result = m_file.ReadAll(bytes, kMaxHelperOutputBytes);
    if (result == http_layer::PrivateTempFile::ReadResult::Ok) {
        m_text += WideText::FromUtf8(std::string(bytes.begin(), bytes.end()));
    } else {
        AppendReadFailure(result);
    }
    // Runs over the whole text, headings and failure lines included.
    MaskMachineName(m_text);
    m_file.Remove();
    return finished;
}

void SystemReport::MaskMachineName(std::u16string& text)
{
    static const std::u16string label = u"Machine name:";
    // Searching from at + 1 visits every occurrence; the label itself is never altered.
    for (std::size_t at = text.find(label); at != std::u16string::npos; at = text.find(label, at + 1)) {
        // A line starts only after a '\r'. A '\n' that follows it is white, so in "\r\n  Machine
        // name: HOST" the check passes.
        const std::size_t cr = at == 0 ? std::u16string::npos : text.rfind(u'\r', at - 1);
        const std::size_t lineStart = cr == std::u16string::npos ? 0 : cr + 1;
        if (!OnlyWhiteSince(text, lineStart, at)) continue;
        // Each non-white character up to the next '\r' becomes '*', keeping length and spacing: "
        // HOST" becomes " ****".
        for (std::size_t i = at + label.size(); i < text.size() && text[i] != u'\r'; ++i) {
            if (!IsWhite(text[i])) text[i] = u'*';
        }
    }
}
