// TForm1 as the front of a sync run (SyncFront): the Sync button shows what
// the run tells, the prompts ask what it asks, the boxes show its end.
#include "main.h"

#include "Unit2.h"
#include "forms/ansi.h"
#include "forms/guard.h"
#include "forms/prompts.h"
#include "texts.h"

// uic names setupUi's parameter after the form, which is also the global's name.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "ui_main.h"
#pragma GCC diagnostic pop

// The commands that change what a run works on: drive, library file,
// sub-directory, playlist, and the chooser's "Auswählen".
void TForm1::setRunInputsEnabled(bool enabled)
{
    for (QPushButton *button : {ui->Button2, ui->Button3, ui->Button5, ui->Button4})
        button->setEnabled(enabled);
    if (Form2)
        Form2->setChoiceEnabled(enabled);
}

void TForm1::showIdle()
{
    ui->Button1->clearProgress();
    ui->Button1->setFont(m_syncFont);
    ui->Button1->setText(fromAnsi(texts::SyncCaption));
}

bool TForm1::ask(const std::string &text, bool defaultYes)
{
    return Prompts::question(this, fromAnsi(text), defaultYes);
}

void TForm1::runGuarded(const std::function<void()> &call)
{
    guarded(this, call);
}

void TForm1::showReadingLibrary()
{
    // The progress in the form's own font: "1999 / 2000" in the caption's
    // large bold italic would not fit the button.
    ui->Button1->setFont(font());
    ui->Button1->clearProgress();
    ui->Button1->setText(fromAnsi(texts::ReadingLibrary));
}

void TForm1::showCopying(int done, int total)
{
    ui->Button1->setFont(font());
    ui->Button1->setProgress(done, total);
    ui->Button1->setText(QStringLiteral("%1 / %2").arg(done).arg(total));
}

void TForm1::showReport(const SyncReport &report)
{
    // The report speaks UTF-8: titles may hold any character their files' names hold.
    const QString text = QString::fromUtf8(syncReportText(report));
    if (report.cancelled || syncSucceeded(report))
        Prompts::message(this, text);
    else
        Prompts::warning(this, text, QString::fromUtf8(syncReportDetails(report)));
}
