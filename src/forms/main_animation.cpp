// TForm1's two animations: the arrows of the caption (Timer1Timer), and
// compact mode as the window sees it: the ticks move the window and its two
// travelling controls by the steps CompactSteps gives, and wait for a window
// system that answers a resize late.
#include "main.h"

#include "logic/compactsteps.h"

// uic names setupUi's parameter after the form, which is also the global's name.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "ui_main.h"
#pragma GCC diagnostic pop

#include <QEvent>

#include <initializer_list>

namespace {

// Ticks an animation waits for the window system to follow its last step
// before it takes the window's size as the window system's last word.
constexpr int FollowTicks = 25;

} // namespace

void TForm1::Timer1Timer()
{
    const QByteArray caption = windowTitle().toUtf8();
    const std::string next = TitleAfterTick(caption.toStdString());
    if (next != caption.toStdString())
        setWindowTitle(QString::fromUtf8(next.data(), static_cast<qsizetype>(next.size())));
}

void TForm1::Timer2Timer()
{
    animationTick(MainTimer::Shrink, CompactSteps::shrink());
}

void TForm1::UpDown1Click(UpDown::Arrow arrow)
{
    m_logic->UpDown1Click(arrow == UpDown::Arrow::Up);
}

void TForm1::Timer3Timer()
{
    animationTick(MainTimer::Restore, CompactSteps::restore(NormalWidth, NormalHeight));
}

bool TForm1::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (m_placement)
        m_placement->windowEvent(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        countFrameIntoNormalSize();
        break;
    default:
        break;
    }
    return handled;
}

// One tick of the shrink (Timer2) or the restore (Timer3), once the window
// system has followed the step before.
void TForm1::animationTick(MainTimer timer, const CompactSteps &steps)
{
    // A restore brings back what compact mode hid; Label1 only at its end.
    if (!steps.shrinks())
        setFullLayoutVisible(true);
    countFrameIntoNormalSize();
    if (!lastStepFollowed()) {
        if (m_unfollowedTicks > FollowTicks)
            endAnimation(timer, steps.shrinks(), false);
        return;
    }
    CompactTick(timer, steps, static_cast<CompactWindow &>(*this));
}

int TForm1::outerWidth() const
{
    return outerSize(this).width();
}

int TForm1::outerHeight() const
{
    return outerSize(this).height();
}

// Compact mode shows only Button1 and UpDown1 on the white band: the rest
// (the logo above all) would peek out around them.
void TForm1::setFullLayoutVisible(bool visible)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{ui->GroupBox1, ui->Image1, ui->Label6})
        widget->setVisible(visible);
}

// FormCreate runs before the window is shown, when the window system has not
// yet told the frame and title bar. Their size is added to NormalHeight and
// NormalWidth once the shown window has them; the outer sizes that the
// animation measures grow by the same amount, so the steps stay aligned.
void TForm1::countFrameIntoNormalSize()
{
    if (m_frameCounted || !isVisible())
        return;
    const QSize frame = outerSize(this) - size();
    if (frame.width() == 0 && frame.height() == 0)
        return;
    m_logic->countFrame(frame.width(), frame.height());
    m_frameCounted = true;
}

// True when the window has the size the last animation step asked for (or no
// step is pending). A window manager answers a resize some time later, and a
// size it reports in between may be older than the step: the first report
// of a window just shown, which a start in compact mode receives after its
// first steps. So another size is asked for again and waited for; only when
// the window system keeps it from the size for FollowTicks ticks (a window
// manager holding windows with a title bar at a minimum size) does the
// animation end there.
bool TForm1::lastStepFollowed()
{
    if (!m_requestedClient.isValid() || size() == m_requestedClient) {
        m_unfollowedTicks = 0;
        return true;
    }
    ++m_unfollowedTicks;
    // The fixed size is still the one asked for; only the window is asked again.
    if (m_unfollowedTicks <= FollowTicks)
        resize(m_requestedClient);
    return false;
}

// The end of an animation. One that the window system would not follow
// ends where the window is: it keeps the size the window system gave it, and
// the two moving controls stand at their distance from its bottom right corner.
void TForm1::endAnimation(MainTimer timer, bool shrunk, bool followed)
{
    timerOf(timer)->setEnabled(false);
    ui->Label1->setVisible(!shrunk);
    if (shrunk)
        setFullLayoutVisible(false);
    m_requestedClient = QSize();
    if (followed)
        return;
    m_unfollowedTicks = 0;
    setFixedSize(size());
    const QSize outer = outerSize(this);
    const QPoint offset(outer.width() - NormalWidth, outer.height() - NormalHeight);
    ui->Button1->move(m_button1Home + offset);
    ui->UpDown1->move(m_upDown1Home + offset);
}

// One animation step: UpDown1, then Button1, then the window, each by (dx, dy).
bool TForm1::stepSize(int dx, int dy)
{
    const QPoint delta(dx, dy);
    ui->UpDown1->move(ui->UpDown1->pos() + delta);
    ui->Button1->move(ui->Button1->pos() + delta);
    const bool followed = setOuterSize(this, outerSize(this) + QSize(dx, dy));
    m_requestedClient = size();
    return followed;
}
