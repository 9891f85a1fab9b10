// TForm1 as the logic's view: labels, prompts, boxes, the chooser, the Sync
// button, the timers, and calls posted from the run's thread.
#include "win32/form1.h"

#include "texts.h"
#include "win32/dialogs.h"
#include "win32/form2.h"
#include "win32/wtext.h"

#include <string>

namespace {

// Must stay equal to the constant of the same name in form1.cpp, whose message handler calls
// runPosted for it.
constexpr UINT RunPostedMessage = WM_APP + 1;

ControlId labelId(MainLabel label)
{
    switch (label) {
    case MainLabel::Player:
        return IdLabel2;
    case MainLabel::Library:
        return IdLabel3;
    case MainLabel::Playlist:
        return IdLabel4;
    case MainLabel::SubDirectory:
        return IdLabel5;
    }
    return IdLabel2;
}

const std::wstring &applicationTitle()
{
    static const std::wstring title = wideOfAnsi(texts::ApplicationTitle);
    return title;
}

} // namespace

void TForm1::showLabel(MainLabel label, const std::string &text, const std::string &toolTip)
{
    Control &shown = control(labelId(label));
    shown.setText(wideOfUtf8(text));
    m_toolTips.setToolTip(shown.hwnd(), wideOfUtf8(toolTip));
}

std::optional<std::string> TForm1::askText(const std::string &caption, const std::string &prompt,
                                           const std::string &current)
{
    // "OK" on an empty field gives an empty string, which is not the same as no answer: only a
    // cancelled box returns nullopt.
    const std::optional<std::wstring> answer = runInputBox(m_hwnd, wideOfUtf8(caption), wideOfUtf8(prompt),
                                                           wideOfUtf8(current));
    if (!answer)
        return std::nullopt;
    return utf8OfWide(*answer);
}

std::optional<std::string> TForm1::askFile(const std::string &filter, const std::string &initialPath)
{
    // The filter text names no pattern of its own; the library file is XML.
    const std::optional<std::wstring> file = runOpenFile(m_hwnd, wideOfAnsi(texts::OpenDialogTitle), wideOfUtf8(filter),
                                                         L"*.xml", wideOfUtf8(initialPath));
    if (!file)
        return std::nullopt;
    return utf8OfWide(*file);
}

bool TForm1::askYesNo(const std::string &text, bool defaultYes)
{
    return runQuestion(m_hwnd, applicationTitle(), wideOfUtf8(text), defaultYes);
}

void TForm1::showBox(BoxIcon icon, const std::string &text, const std::string &details)
{
    runMessageBox(m_hwnd, applicationTitle(), icon, wideOfUtf8(text), wideOfUtf8(details));
}

void TForm1::showChooser(const std::vector<PlaylistChoice> &choices, int selected)
{
    if (m_chooser)
        m_chooser->showChoices(choices, selected);
}

void TForm1::clearChooser()
{
    if (m_chooser)
        m_chooser->clearChoices();
}

void TForm1::showSyncButton(const SyncButtonState &state)
{
    // Kept for placeControls, which runs again after a change of dpi and picks this button's font
    // by the kind stored here.
    m_syncState = state;
    Control &button = control(IdButton1);
    switch (state.kind) {
    case SyncButtonState::Kind::Idle:
        button.setFont(m_syncFont);
        button.setText(wideOfAnsi(texts::SyncCaption));
        setButtonProgress(button.hwnd(), 0, 0);
        break;
    case SyncButtonState::Kind::Reading:
        // The form's font: the caption's large bold italic would not fit "1999 / 2000".
        button.setFont(m_formFont);
        button.setText(wideOfAnsi(texts::ReadingLibrary));
        setButtonProgress(button.hwnd(), 0, 0);
        break;
    case SyncButtonState::Kind::Copying:
        button.setFont(m_formFont);
        // With 3 of 20 done the caption reads "3 / 20".
        button.setText(std::to_wstring(state.done) + L" / " + std::to_wstring(state.total));
        setButtonProgress(button.hwnd(), state.done, state.total);
        break;
    }
}

void TForm1::setRunInputsEnabled(bool enabled)
{
    // Button1 is not in this list and keeps its state. The chooser may stay open, but its choosing
    // button is switched along with these, which also stops a double click in its list.
    for (ControlId id : {IdButton2, IdButton3, IdButton4, IdButton5})
        control(id).setEnabled(enabled);
    if (m_chooser)
        m_chooser->setChoiceEnabled(enabled);
}

// Switching on a timer that runs keeps its period: SetTimer would start it anew.
void TForm1::setTimer(MainTimer timer, bool on)
{
    // The timer's id is its index plus one, and the WM_TIMER handler takes the one off again:
    // index 2 runs as id 3. The handler and the cleanup in WM_DESTROY count on the ids 1 to 3.
    const int index = static_cast<int>(timer);
    if (m_timerOn[index] == on)
        return;
    // timerTick reads this flag to drop a WM_TIMER that was already queued when KillTimer ran, as
    // KillTimer does not remove it.
    m_timerOn[index] = on;
    const auto id = static_cast<UINT_PTR>(index + 1);
    if (on)
        SetTimer(m_hwnd, id, timer == MainTimer::Title ? 200 : 20, nullptr);
    else
        KillTimer(m_hwnd, id);
}

// May be called from another thread. The call waits in m_posted, and the message only wakes the
// window's thread to run it.
void TForm1::post(std::function<void()> call)
{
    std::lock_guard<std::mutex> lock(m_postedMutex);
    // A window that is gone takes no more calls.
    if (!m_takesPosts)
        return;
    // Queued before the message is sent, so that runPosted finds it. Both happen under the lock
    // that WM_DESTROY takes to clear m_takesPosts, so the window cannot finish its destruction
    // between the test and the PostMessageW.
    m_posted.push_back(std::move(call));
    PostMessageW(m_hwnd, RunPostedMessage, 0, 0);
}

// Runs one call for each message, the oldest first, on the window's thread.
void TForm1::runPosted()
{
    std::function<void()> call;
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        // A message can arrive with nothing left to run; it is then ignored.
        if (m_posted.empty())
            return;
        call = std::move(m_posted.front());
        m_posted.pop_front();
    }
    // Runs outside the lock: a call that posts another one would otherwise wait for a mutex its
    // own thread holds, and the run's thread would be held up for as long as the call takes.
    call();
}
