// TForm1 as the window logic's view (MainView): the labels, prompts, boxes
// and the chooser show what the logic decided; the Sync button shows the run.
#include "main.h"

#include "Unit2.h"
#include "forms/ansi.h"
#include "forms/prompts.h"
#include "texts.h"

// uic names setupUi's parameter after the form, which is also the global's name.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "ui_main.h"
#pragma GCC diagnostic pop

#include <QMetaObject>

namespace {

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toUtf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

} // namespace

QLabel *TForm1::labelOf(MainLabel label) const
{
    switch (label) {
    case MainLabel::Player:
        return ui->Label2;
    case MainLabel::Library:
        return ui->Label3;
    case MainLabel::Playlist:
        return ui->Label4;
    case MainLabel::SubDirectory:
        break;
    }
    return ui->Label5;
}

VclTimer *TForm1::timerOf(MainTimer timer) const
{
    switch (timer) {
    case MainTimer::Title:
        return Timer1;
    case MainTimer::Shrink:
        return Timer2;
    case MainTimer::Restore:
        break;
    }
    return Timer3;
}

void TForm1::showLabel(MainLabel label, const std::string &text, const std::string &toolTip)
{
    QLabel *shown = labelOf(label);
    setLabelText(shown, fromUtf8(text));
    shown->setToolTip(fromUtf8(toolTip));
}

std::optional<std::string> TForm1::askText(const std::string &caption, const std::string &prompt,
                                           const std::string &current)
{
    const std::optional<QString> answer = Prompts::askInput(this, fromUtf8(caption), fromUtf8(prompt),
                                                            fromUtf8(current));
    if (!answer)
        return std::nullopt;
    return toUtf8(*answer);
}

std::optional<std::string> TForm1::askFile(const std::string &filter, const std::string &initialPath)
{
    OpenDialog1->setFilter(fromUtf8(filter));
    OpenDialog1->setInitialPath(fromUtf8(initialPath));
    if (!Prompts::openFile(this, *OpenDialog1))
        return std::nullopt;
    return toUtf8(OpenDialog1->fileName());
}

bool TForm1::askYesNo(const std::string &text, bool defaultYes)
{
    return Prompts::question(this, fromUtf8(text), defaultYes);
}

void TForm1::showBox(BoxIcon icon, const std::string &text, const std::string &details)
{
    switch (icon) {
    case BoxIcon::None:
        Prompts::message(this, fromUtf8(text));
        break;
    case BoxIcon::Warning:
        Prompts::warning(this, fromUtf8(text), fromUtf8(details));
        break;
    case BoxIcon::Error:
        Prompts::error(this, fromUtf8(text));
        break;
    }
}

void TForm1::showChooser(const std::vector<PlaylistChoice> &choices, int selected)
{
    Form2->setChoiceHandler([this](const std::string &rawName) { m_logic->PlaylistChosen(rawName); });
    Form2->showChoices(choices, selected);
}

void TForm1::clearChooser()
{
    if (Form2)
        Form2->clearChoices();
}

void TForm1::showSyncButton(const SyncButtonState &state)
{
    switch (state.kind) {
    case SyncButtonState::Kind::Idle:
        ui->Button1->clearProgress();
        ui->Button1->setFont(m_syncFont);
        ui->Button1->setText(fromAnsi(texts::SyncCaption));
        break;
    case SyncButtonState::Kind::Reading:
        // The progress in the form's own font: "1999 / 2000" in the caption's
        // large bold italic would not fit the button.
        ui->Button1->setFont(font());
        ui->Button1->clearProgress();
        ui->Button1->setText(fromAnsi(texts::ReadingLibrary));
        break;
    case SyncButtonState::Kind::Copying:
        ui->Button1->setFont(font());
        ui->Button1->setProgress(state.done, state.total);
        ui->Button1->setText(QStringLiteral("%1 / %2").arg(state.done).arg(state.total));
        break;
    }
}

// The commands that change what a run works on: drive, library file,
// sub-directory, playlist, and the chooser's "Auswählen".
void TForm1::setRunInputsEnabled(bool enabled)
{
    for (QPushButton *button : {ui->Button2, ui->Button3, ui->Button5, ui->Button4})
        button->setEnabled(enabled);
    if (Form2)
        Form2->setChoiceEnabled(enabled);
}

void TForm1::setTimer(MainTimer timer, bool on)
{
    timerOf(timer)->setEnabled(on);
}

// A queued call to this window: delivered on its thread, in the order
// posted, and dropped when the window is gone.
void TForm1::post(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}
