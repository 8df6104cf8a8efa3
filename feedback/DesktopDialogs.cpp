#include "feedback/DesktopDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "feedback/DialogTexts.h"
#include "feedback/WideText.h"
#include "platform/dialogs/ZenityProcess.h"
#include "platform/http/WebAddress.h"

using dialogs_layer::ZenityProcess;

namespace {

std::string Utf8(std::u16string_view text)
{
    return WideText::ToUtf8(text);
}

// A text as zenity shows it: wrapped, with "&" and "<" kept plain.
std::string Markup(std::u16string_view text)
{
    return ZenityProcess::EscapeMarkup(Utf8(DesktopDialogs::Wrap(text)));
}

// One modal dialog. zenity ends with 0 (OK) or 1 (Cancel, the close box); anything else means the
// window never came or went without an answer, which the host's user is told on standard error, so
// that an answer taken as "no" has its reason.
int RunDialog(const std::string& title, const std::vector<std::string>& args, std::string& output)
{
    const int code = ZenityProcess::RunModal(args, output);
    if (code != 0 && code != 1) {
        const std::string how = code < 0 ? "did not run to its end" : "ended with code " + std::to_string(code);
        std::fprintf(stderr, "[W] NimbraClient: The dialog \"%s\" could not be shown (zenity %s)\n", title.c_str(),
                     how.c_str());
    }
    return code;
}

constexpr int kClosed = -2;    // the window was closed (Cancel or the close box)
constexpr int kNoChoice = -1;  // "OK" without a row chosen

// A radio list of wrapped rows: the index of the chosen row, kNoChoice or kClosed.
int ChooseRow(const std::string& title, const std::string& text, const std::vector<std::u16string>& rows,
              int checked)
{
    std::vector<std::string> args = {"--list", "--radiolist", "--title=" + title, "--text=" + text,
                                     "--column=", "--column=Answer", "--print-column=2", "--hide-header",
                                     "--width=640", "--height=560", "--ok-label=OK"};
    std::vector<std::string> shown;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        shown.push_back(Utf8(DesktopDialogs::Wrap(rows[k])));
        args.push_back(static_cast<int>(k) == checked ? "TRUE" : "FALSE");
        args.push_back(shown.back());
    }
    std::string chosen;
    if (RunDialog(title, args, chosen) != 0)
        return kClosed;
    const auto row = std::find(shown.begin(), shown.end(), chosen);
    return row == shown.end() ? kNoChoice : static_cast<int>(row - shown.begin());
}

class ZenityProgressView : public ProgressView {
public:
    bool Open(std::u16string_view title, std::u16string_view notice) override
    {
        m_title = Utf8(title);
        m_notice = Utf8(DesktopDialogs::Wrap(notice));
        return Launch(true);
    }
    void Update(const ProgressState& state) override
    {
        if (!state.Visible) {
            Close();
            return;
        }
        // A window that ended by itself is a cancel request; TakeCancelRequest reports it first.
        if (m_bLaunched && !m_window.IsRunning())
            return;
        if (m_bLaunched && state.CancelEnabled != m_bCancelShown)
            Close();  // zenity cannot disable its button: the window comes back without it
        if (!m_bLaunched && !Launch(state.CancelEnabled))
            return;
        const int percent = static_cast<int>(std::lround(std::fmin(1.0, std::fmax(0.0, state.Fraction)) * 100.0));
        const std::string dots(static_cast<std::size_t>(state.Dots), '.');
        (void)m_window.Send(std::to_string(std::min(percent, 99)));  // 100 would let zenity close itself
        // A "#" line replaces the whole text, so it carries the notice too, its line ends escaped.
        std::string text;
        for (char c : m_notice + "\n" + Utf8(state.Status) + " " + dots)
            text += c == '\n' ? std::string("\\n") : c == '\\' ? std::string("\\\\") : std::string(1, c);
        (void)m_window.Send("# " + text);
    }
    bool TakeCancelRequest() override
    {
        // The window ends when Cancel or the close box is pressed; it is opened again on the next update.
        if (!m_bLaunched || m_window.IsRunning())
            return false;
        m_bLaunched = false;
        return true;
    }
    void Close() override
    {
        m_bLaunched = false;
        m_window.Stop();
    }

private:
    bool Launch(bool cancelEnabled)
    {
        std::vector<std::string> args = {"--progress", "--title=" + m_title,
                                         "--text=" + ZenityProcess::EscapeMarkup(m_notice), "--percentage=0",
                                         "--width=420"};
        if (!cancelEnabled)
            args.push_back("--no-cancel");
        m_bLaunched = m_window.Start(args);
        m_bCancelShown = cancelEnabled;
        return m_bLaunched;
    }

    ZenityProcess m_window;
    std::string m_title, m_notice;
    bool m_bLaunched = false;
    bool m_bCancelShown = true;
};

}  // namespace

bool DesktopDialogs::Available()
{
    return ZenityProcess::Available();
}

std::u16string DesktopDialogs::Wrap(std::u16string_view text)
{
    std::u16string wrapped;
    for (;;) {
        const std::size_t end = std::min(text.find(u'\n'), text.size());
        std::u16string_view line = text.substr(0, end);
        while (line.size() > kTextColumns) {
            std::size_t cut = line.rfind(u' ', kTextColumns);
            const bool atSpace = cut != std::u16string_view::npos && cut > 0;
            const char16_t last = line[kTextColumns - 1];
            if (!atSpace)  // a long word is cut anywhere but between the halves of a surrogate pair
                cut = kTextColumns - (last >= 0xD800 && last <= 0xDBFF ? 1 : 0);
            wrapped.append(line.substr(0, cut)).push_back(u'\n');
            line.remove_prefix(atSpace ? cut + 1 : cut);
        }
        wrapped.append(line);
        if (end == text.size())
            return wrapped;
        wrapped.push_back(u'\n');
        text.remove_prefix(end + 1);
    }
}

std::int32_t DesktopDialogs::AskConsent(std::u16string_view heading, std::int32_t preselected)
{
    const std::string text = "<b>" + Markup(heading) + "</b>\n\n" + Markup(DialogTexts::kConsentBody);
    const std::vector<std::u16string> rows = {DialogTexts::kConsentYes, DialogTexts::kConsentNo};
    for (;;) {
        const int row =
            ChooseRow(Utf8(DialogTexts::kConsentTitle), text, rows, preselected == DialogTexts::kYes ? 0 : -1);
        if (row == kClosed)
            return DialogTexts::kNoAnswer;
        if (row != kNoChoice)
            return row == 0 ? DialogTexts::kYes : DialogTexts::kNo;
        // "OK" without a choice: the question stays until one is made.
    }
}

std::int32_t DesktopDialogs::OfferBeta(std::u16string_view betaUrl)
{
    std::string ignored;
    const std::string title = Utf8(DialogTexts::kBetaTitle);
    const int rc = RunDialog(title,
                             {"--question", "--title=" + title, "--text=" + Markup(DialogTexts::kBetaText),
                              "--ok-label=" + Utf8(DialogTexts::kBetaLink), "--cancel-label=Close"},
                             ignored);
    if (rc == 0)
        (void)OpenWebPage(betaUrl);
    return DialogTexts::kClose;
}

std::int32_t DesktopDialogs::ConfirmCancel()
{
    const std::vector<std::u16string> rows = {DialogTexts::kCancelContinue, DialogTexts::kCancelSession,
                                              DialogTexts::kCancelOptOut};
    const int row = ChooseRow(Utf8(DialogTexts::kCancelTitle), Markup(DialogTexts::kCancelQuestion), rows, 1);
    if (row == 1)
        return DialogTexts::kYes;
    if (row == 2)
        return DialogTexts::kOptOut;
    return DialogTexts::kNo;
}

void DesktopDialogs::ShowMessage(std::u16string_view caption, std::u16string_view text)
{
    std::string ignored;
    (void)RunDialog(Utf8(caption), {"--info", "--title=" + Utf8(caption), "--text=" + Markup(text)}, ignored);
}

bool DesktopDialogs::OpenWebPage(std::u16string_view url)
{
    return http_layer::OpenWebAddress(Utf8(url));
}

std::unique_ptr<ProgressView> DesktopDialogs::NewProgressView()
{
    return std::make_unique<ZenityProgressView>();
}
