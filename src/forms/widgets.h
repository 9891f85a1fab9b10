#pragma once
// Controls and window helpers the forms need beyond what Qt Widgets offers
// as they are: a timer whose switching on keeps a running period, the
// up/down arrow pair, a picture box that keeps the picture's proportions,
// labels that size themselves to their text, and the outer window size.
#include <QFont>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QPushButton>
#include <QSize>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>

// A timer switched by one property, Enabled. Switching on a timer that runs
// already leaves its period alone; switching it off stops it.
class VclTimer : public QObject
{
    Q_OBJECT

public:
    VclTimer(int intervalMs, bool enabled, QObject *parent = nullptr);

    bool isEnabled() const { return m_timer.isActive(); }
    void setEnabled(bool enabled);
    int interval() const { return m_timer.interval(); }
    // Milliseconds to the next tick; -1 when switched off.
    int remainingTimeMs() const { return m_timer.remainingTime(); }

signals:
    void timeout();

private:
    QTimer m_timer;
};

// A vertical pair of arrows over a position in a range. A press on an arrow
// that moves the position (one step, no wrap-around) reports the arrow; a
// press that cannot move it reports nothing. Takes no keyboard focus: the
// arrow keys are not used.
class UpDown : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int position READ position WRITE setPosition)

public:
    enum class Arrow {
        Up,
        Down
    };
    Q_ENUM(Arrow)

    explicit UpDown(QWidget *parent = nullptr);

    int minimum() const { return m_minimum; }
    void setMinimum(int minimum) { m_minimum = minimum; }
    int maximum() const { return m_maximum; }
    void setMaximum(int maximum) { m_maximum = maximum; }
    int position() const { return m_position; }
    void setPosition(int position);

    // What a mouse press on the arrow does.
    void press(Arrow arrow);

    // Each arrow's own tooltip.
    void setArrowToolTips(const QString &up, const QString &down);
    // The tooltip of the arrow at `position` (widget coordinates).
    QString toolTipAt(QPoint position) const;

signals:
    void clicked(UpDown::Arrow arrow);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    QSize sizeHint() const override { return {8, 33}; }

private:
    QRect arrowRect(Arrow arrow) const;

    QString m_upToolTip;
    QString m_downToolTip;

    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
    bool m_pressed = false;
    Arrow m_pressedArrow = Arrow::Up;
};

// Shows a picture scaled to fit the box with its proportions kept, drawn
// from the box's top left corner.
class PictureBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource)

public:
    explicit PictureBox(QWidget *parent = nullptr);

    QString source() const { return m_source; }
    // A file or resource path (":/logo.jpg").
    void setSource(const QString &source);
    const QPixmap &picture() const { return m_picture; }
    // Where the picture is drawn inside the box.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_source;
    QPixmap m_picture;
};

// A push button whose face can show how far a job is: a bar from the left
// edge, as wide as the done part, under the caption.
class ProgressButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ProgressButton(QWidget *parent = nullptr);

    // done of total; total 0 or less shows no bar.
    void setProgress(int done, int total);
    void clearProgress() { setProgress(0, 0); }
    // The part of the face the bar covers, 0 to 1; -1 without a bar.
    double progress() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_done = 0;
    int m_total = 0;
};

// Gives every item of a list the same fixed height.
class ItemHeightDelegate : public QStyledItemDelegate
{
public:
    ItemHeightDelegate(int height, QObject *parent) : QStyledItemDelegate(parent), m_height(height) { }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_height;
};

// Sets a label's text; a label whose dynamic property "autoSize" is true then
// takes the size of its text, keeping its top left corner.
void setLabelText(QLabel *label, const QString &text);

// The window's outer size: frame and title bar included, as far as the window
// system has told them.
QSize outerSize(const QWidget *window);

// Makes a fixed-size window's outer size `outer` by changing its client size
// (the frame stays as it is). Returns false when the window's outer size did
// not become `outer`, as when the window system holds it at a minimum.
bool setOuterSize(QWidget *window, QSize outer);

// Test seam: a smallest outer size that setOuterSize will not go below, as
// window systems impose on windows with a title bar. Empty: none.
void setWindowSystemMinimumForTesting(QSize minimum);

// The top left corner nearest to `wanted` at which a window of outer size
// `outer` lies wholly inside `area`. A window larger than the area keeps its
// top left corner inside it, so that its title bar stays in reach.
QPoint placeInside(const QRect &area, QPoint wanted, QSize outer);

// Puts a window at its designed position, or only as far from it as needed
// to have the whole window inside the available area of the screen there (a
// small screen, or a large scale factor, would leave parts of it off the
// screen). The frame's size is known once the window system shows the
// window; the window is placed again then, once, from the window's event().
class ScreenPlacement
{
public:
    ScreenPlacement(QWidget *window, QPoint designed);
    void windowEvent(const QEvent *event);

private:
    void place();

    QWidget *m_window;
    QPoint m_designed;
    bool m_frameCounted = false;
};

// Shows a window in front of the others and gives it the focus, also when
// it was minimised.
void bringToFront(QWidget *window);

// A font of the given family and pixel height. "MS Sans Serif" is rarely
// installed; it then falls back to a narrow sans serif of the same metrics
// class (Arial-like), not to the system's wide default, so captions fit the
// widths they were laid out for.
QFont formFont(const QString &family, int pixelSize);

// Installs Qt's own German texts (the file dialog's columns and messages, the
// edit fields' menus) from the translations Qt installs, and makes German the
// default locale. Returns the installed translator (owned by the
// application), or null when the translations are not there.
class QTranslator;
QTranslator *installGermanQtTexts();

// Makes the pictures of the resource file available (it lives in a static library).
void initResources();
