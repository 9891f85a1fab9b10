#include "main.h"

#include "Unit2.h"
#include "forms/ansi.h"
#include "forms/guard.h"
#include "forms/prompts.h"
#include "forms/qtdesktop.h"
#include "texts.h"

// uic names setupUi's parameter after the form, which is also the global's name.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "ui_main.h"
#pragma GCC diagnostic pop

#include <QApplication>
#include <QCloseEvent>

#include <utility>

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::Form1>())
{
    initResources();
    ui->setupUi(this);

    // A dialog border: fixed size, only the close button in the title bar.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    // The window stays on top beside the one the user works in: its tooltips
    // (the arrows, the cut-off paths) show without activating it first.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    m_placement = std::make_unique<ScreenPlacement>(this, QPoint(296, 89));
    m_button1Home = ui->Button1->pos();
    m_upDown1Home = ui->UpDown1->pos();
    setUpFonts();
    ui->UpDown1->setArrowToolTips(fromAnsi(texts::ShrinkTip), fromAnsi(texts::GrowTip));
    for (QLabel *label : {ui->Label2, ui->Label4, ui->Label5})
        setLabelText(label, label->text());

    OpenDialog1 = new OpenDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    setUpTimers();
    connectHandlers();

    // First in the tab order, so it has the focus when the window opens.
    ui->Button1->setFocus();

    Form1 = this;
    m_desktop = std::make_unique<QtDesktop>(this);
    m_logic = std::make_unique<MainLogic>(static_cast<MainView &>(*this), *m_desktop);
    guarded(this, [this] { FormCreate(); });
}

TForm1::~TForm1()
{
    // A run that still goes is cancelled and ended first.
    m_logic.reset();
    if (Form1 == this)
        Form1 = nullptr;
}

// Pixel heights, which a .ui file cannot hold; missing families fall back.
void TForm1::setUpFonts()
{
    setFont(formFont(QStringLiteral("MS Sans Serif"), 11));
    QFont versionFont = formFont(QStringLiteral("MS Sans Serif"), 11);
    versionFont.setBold(true);
    ui->Label1->setFont(versionFont);
    m_syncFont = formFont(QStringLiteral("Arial"), 15);
    m_syncFont.setBold(true);
    m_syncFont.setItalic(true);
    ui->Button1->setFont(m_syncFont);
}

void TForm1::setUpTimers()
{
    Timer1 = new VclTimer(200, true, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new VclTimer(20, false, this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer3 = new VclTimer(20, false, this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
}

void TForm1::connectHandlers()
{
    connectGuarded(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connectGuarded(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connectGuarded(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connectGuarded(ui->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connectGuarded(ui->Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connectGuarded(ui->UpDown1, &UpDown::clicked, this, &TForm1::UpDown1Click);
    connectGuarded(Timer1, &VclTimer::timeout, this, &TForm1::Timer1Timer);
    connectGuarded(Timer2, &VclTimer::timeout, this, &TForm1::Timer2Timer);
    connectGuarded(Timer3, &VclTimer::timeout, this, &TForm1::Timer3Timer);
}

bool TForm1::syncRunning() const
{
    return m_logic->syncRunning();
}

const std::string &TForm1::playlistName() const
{
    return m_logic->playlistName();
}

void TForm1::setPlaylistName(const std::string &rawName)
{
    m_logic->setPlaylistName(rawName);
}

void TForm1::choosePlaylist(const std::string &rawName)
{
    m_logic->PlaylistChosen(rawName);
}

void TForm1::Button1Click()
{
    m_logic->Button1Click();
}

void TForm1::FormCreate()
{
    QApplication::setApplicationName(fromAnsi(texts::ApplicationTitle));
    const QSize outer = outerSize(this);
    // The frame, when the window system has not told it yet, is counted in later.
    m_frameCounted = outer != size();
    m_logic->FormCreate(outer.width(), outer.height());
}

void TForm1::MountTableChanged()
{
    m_logic->DrivesChanged();
}

void TForm1::Button3Click()
{
    m_logic->Button3Click();
}

void TForm1::Button2Click()
{
    m_logic->Button2Click();
}

void TForm1::Button4Click()
{
    m_logic->Button4Click();
}

void TForm1::Button5Click()
{
    m_logic->Button5Click();
}

void TForm1::FormClose()
{
    m_logic->FormClose();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!m_logic->FormCloseQuery()) {
        event->ignore();
        return;
    }
    guarded(this, [this] { FormClose(); });
    // Closes also after a refused write (shown by the guard): a player that
    // was removed or write-protected must never keep the program from ending.
    event->accept();
}
