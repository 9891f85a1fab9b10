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
    animationTick(Timer2, CompactSteps::shrink());
}

void TForm1::UpDown1Click(UpDown::Arrow arrow)
{
    m_logic->UpDown1Click(arrow == UpDown::Arrow::Up);
}

void TForm1::Timer3Timer()
{
    animationTick(Timer3, CompactSteps::restore(NormalWidth, NormalHeight));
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

// One tick of the shrink (Timer2) or the restore (Timer3): the height first,
// then the width; the timer stops itself once both have arrived.
void TForm1::animationTick(VclTimer *timer, const CompactSteps &steps)
{
    // A restore brings back what compact mode hid; Label1 only at its end.
    if (!steps.shrinks())
        setFullLayoutVisible(true);
    countFrameIntoNormalSize();
    if (!lastStepFollowed()) {
        if (m_unfollowedTicks > FollowTicks)
            endAnimation(timer, steps.shrinks());
        return;
    }
    if (const int dy = steps.heightStep(outerSize(this).height()); dy != 0 && !stepSize(0, dy)) {
        endAnimation(timer, steps.shrinks());
        return;
    }
    if (!steps.heightArrived(outerSize(this).height()))
        return;
    if (const int dx = steps.widthStep(outerSize(this).width()); dx != 0 && !stepSize(dx, 0)) {
        endAnimation(timer, steps.shrinks());
        return;
    }
    if (steps.widthArrived(outerSize(this).width())) {
        timer->setEnabled(false);
        ui->Label1->setVisible(!steps.shrinks());
        if (steps.shrinks())
            setFullLayoutVisible(false);
        m_requestedClient = QSize();
    }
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

// Ends an animation that the window system will not follow: the timer stops
// as at a normal end, and the two moving controls are put where the window's
// actual size has them, at the same distance from its bottom right corner.
void TForm1::endAnimation(VclTimer *timer, bool shrinking)
{
    timer->setEnabled(false);
    ui->Label1->setVisible(!shrinking);
    if (shrinking)
        setFullLayoutVisible(false);
    m_requestedClient = QSize();
    m_unfollowedTicks = 0;
    // The window keeps the size the window system gave it.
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
