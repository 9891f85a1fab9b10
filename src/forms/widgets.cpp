/*
 * Controls that paint themselves from a little stored state, and functions that size, place and
 * dress windows. The setters of the button and the picture box store values and ask for a repaint,
 * which paintEvent does later from those values. In UpDown a mouse press goes through press(),
 * which moves the position before it emits clicked. ScreenPlacement places its window at
 * construction and again once the frame is known, so the window must pass its events on to
 * windowEvent.
 */
#include "forms/widgets.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>
#include <QTranslator>

#include <algorithm>

VclTimer::VclTimer(int intervalMs, bool enabled, QObject *parent) : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    // 20 ms steps of the compact-mode animation would drift as coarse ticks.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &VclTimer::timeout);
    setEnabled(enabled);
}

void VclTimer::setEnabled(bool enabled)
{
    if (!enabled)
        m_timer.stop();
    else if (!m_timer.isActive()) // QTimer::start() would restart the period
        m_timer.start();
}

ProgressButton::ProgressButton(QWidget *parent) : QPushButton(parent)
{ }

void ProgressButton::setProgress(int done, int total)
{
    // Without a total, done becomes 0 too, so a repeated clear finds nothing changed and skips the
    // repaint. 12 of 10 is kept as 10 of 10.
    done = total > 0 ? qBound(0, done, total) : 0;
    total = qMax(total, 0);
    if (done == m_done && total == m_total)
        return;
    m_done = done;
    m_total = total;
    update();
}

double ProgressButton::progress() const
{
    return m_total > 0 ? static_cast<double>(m_done) / m_total : -1.0;
}

void ProgressButton::paintEvent(QPaintEvent *event)
{
    if (m_total <= 0) {
        QPushButton::paintEvent(event);
        return;
    }
    // Bevel, bar, caption: the caption stays readable on top of the bar.
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    const QRect face = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // Multiplied in 64 bits, as width times a large count can overflow an int. A face of 200
    // pixels at 1 of 3 gives 66, cut off, not rounded.
    const int width = static_cast<int>(static_cast<qint64>(face.width()) * m_done / m_total);
    if (width > 0) {
        QColor bar = palette().color(QPalette::Highlight);
        bar.setAlpha(110);
        painter.fillRect(QRect(face.left(), face.top(), width, face.height()), bar);
    }
    style()->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, this);
}

UpDown::UpDown(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

// Emits nothing, unlike press(). The range must be set first: with the default 0 to 100, a
// position of 150 becomes 100, and a later maximum of 200 does not bring it back.
void UpDown::setPosition(int position)
{
    m_position = qBound(m_minimum, position, m_maximum);
}

void UpDown::press(Arrow arrow)
{
    const int next = m_position + (arrow == Arrow::Up ? 1 : -1);
    if (next < m_minimum || next > m_maximum)
        return;
    m_position = next;
    emit clicked(arrow);
}

QRect UpDown::arrowRect(Arrow arrow) const
{
    // At an odd height the lower arrow takes the spare row: 33 gives 16 above and 17 below.
    const int upperHeight = height() / 2;
    if (arrow == Arrow::Up)
        return {0, 0, width(), upperHeight};
    return {0, upperHeight, width(), height() - upperHeight};
}

void UpDown::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (Arrow arrow : {Arrow::Up, Arrow::Down}) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = arrowRect(arrow);
        const bool down = m_pressed && m_pressedArrow == arrow;
        button.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);

        QStyleOption indicator;
        indicator.initFrom(this);
        indicator.rect = button.rect.adjusted(1, 1, -1, -1);
        if (down)
            indicator.rect.translate(1, 1);
        style()->drawPrimitive(arrow == Arrow::Up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                               &indicator, &painter, this);
    }
}

void UpDown::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Whatever is not on the upper arrow counts as Down. The arrow looks sunken even at the end of
    // the range, where press() reports nothing.
    m_pressedArrow = arrowRect(Arrow::Up).contains(event->position().toPoint()) ? Arrow::Up : Arrow::Down;
    m_pressed = true;
    update();
    press(m_pressedArrow);
}

void UpDown::setArrowToolTips(const QString &up, const QString &down)
{
    m_upToolTip = up;
    m_downToolTip = down;
}

QString UpDown::toolTipAt(QPoint position) const
{
    if (arrowRect(Arrow::Up).contains(position))
        return m_upToolTip;
    if (arrowRect(Arrow::Down).contains(position))
        return m_downToolTip;
    return {};
}

bool UpDown::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString tip = toolTipAt(help->pos());
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        // The tip goes when the pointer leaves its arrow.
        const Arrow arrow = arrowRect(Arrow::Up).contains(help->pos()) ? Arrow::Up : Arrow::Down;
        QToolTip::showText(help->globalPos(), tip, this, arrowRect(arrow));
    }
    return true;
}

void UpDown::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
    update();
}

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{ }

void PictureBox::setSource(const QString &source)
{
    m_source = source;
    m_picture = QPixmap(source);
    update();
}

QRect PictureBox::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    // The tighter side decides the scale: a 400 by 300 picture in a 200 by 200 box becomes 200 by
    // 150. Small pictures are enlarged likewise.
    const QSize scaled = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    return {QPoint(0, 0), scaled};
}

void PictureBox::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(pictureRect(), m_picture);
}

QSize ItemHeightDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(m_height);
    return size;
}

void setLabelText(QLabel *label, const QString &text)
{
    label->setText(text);
    if (label->property("autoSize").toBool())
        label->resize(label->sizeHint());
}

namespace {

QSize &windowSystemMinimum()
{
    // A default QSize is -1 by -1, thus not valid, which setOuterSize takes as no minimum.
    static QSize minimum;
    return minimum;
}

} // namespace

QSize outerSize(const QWidget *window)
{
    return window->frameGeometry().size();
}

bool setOuterSize(QWidget *window, QSize outer)
{
    // The frame is measured on the window as it is now: 310 by 240 outside and 300 by 200 inside
    // give 10 by 40, so an outer size of 500 by 400 needs a client of 490 by 360. While no frame
    // is reported the difference is zero.
    const QSize frame = outerSize(window) - window->size();
    QSize client = outer - frame;
    const QSize minimum = windowSystemMinimum();
    if (minimum.isValid())
        client = client.expandedTo(minimum - frame);
    // An outer size smaller than the frame would make the client negative; it stops at 0, and the
    // comparison below gives false.
    window->setFixedSize(client.expandedTo(QSize(0, 0)));
    return outerSize(window) == outer;
}

void setWindowSystemMinimumForTesting(QSize minimum)
{
    windowSystemMinimum() = minimum;
}

QPoint placeInside(const QRect &area, QPoint wanted, QSize outer)
{
    // Left plus width is the true far edge; QRect::right() lies one short of it. In an area 1000
    // wide from 0, a window 300 wide wanted at 900 goes to 700. One 1200 wide would get -200,
    // which the max, applied last, turns into 0.
    const int x = std::max(area.left(), std::min(wanted.x(), area.left() + area.width() - outer.width()));
    const int y = std::max(area.top(), std::min(wanted.y(), area.top() + area.height() - outer.height()));
    return {x, y};
}

ScreenPlacement::ScreenPlacement(QWidget *window, QPoint designed) : m_window(window), m_designed(designed)
{
    place();
}

void ScreenPlacement::windowEvent(const QEvent *event)
{
    if (m_frameCounted || !m_window->isVisible())
        return;
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        break;
    default:
        return;
    }
    // Equal sizes mean that no frame has been reported yet, so a later event tries again.
    if (outerSize(m_window) == m_window->size())
        return;
    // Set before place(), whose move() can bring another Move event back here. From then on the
    // user's own moves are left alone.
    m_frameCounted = true;
    place();
}

void ScreenPlacement::place()
{
    QScreen *screen = QGuiApplication::screenAt(m_designed);
    if (!screen)
        screen = m_window->screen();
    if (!screen)
        return;
    const QPoint at = placeInside(screen->availableGeometry(), m_designed, outerSize(m_window));
    if (m_window->pos() != at)
        m_window->move(at);
}

void bringToFront(QWidget *window)
{
    // Clears just the minimised bit, so a maximised window comes back maximised. Activating comes
    // last because it works on visible windows only.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

QFont formFont(const QString &family, int pixelSize)
{
    // Qt keeps substitutions for the whole process, so the static's initialiser adds them once, on
    // the first call.
    static const bool substituted = [] {
        const QStringList arialLike{QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                                    QStringLiteral("Liberation Sans"),      QStringLiteral("Arimo"),
                                    QStringLiteral("Nimbus Sans"),          QStringLiteral("Helvetica")};
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), arialLike);
        // mid(2) skips the first two names, so Arial is not listed as its own substitute.
        QFont::insertSubstitutions(QStringLiteral("Arial"), arialLike.mid(2));
        return true;
    }();
    (void)substituted;
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

void initResources()
{
    // A linker may leave out a static library's object that nothing refers to; this reference
    // keeps the pictures in. The macro must stand outside any namespace.
    Q_INIT_RESOURCE(melodrop);
}

QTranslator *installGermanQtTexts()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto *translator = new QTranslator(QCoreApplication::instance());
    // The default locale is German by now and stays so even when loading fails and null is
    // returned.
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
