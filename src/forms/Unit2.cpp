/*
 * Shows playlist names in a list and hands the picked one to a callback. showChoices gives each
 * row a readable text and, as item data, the raw bytes; only the bytes are passed on. Button,
 * double click and Enter all end in Button1Click, the second button and Escape in Button2Click.
 */
#include "Unit2.h"

#include "forms/guard.h"
#include "forms/widgets.h"

#include <QKeyEvent>

// uic names setupUi's parameter after the form, which is also the global's name.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "ui_Unit2.h"
#pragma GCC diagnostic pop

TForm2 *Form2 = nullptr;

namespace {

// Returns a copy, so the name outlives its row should the choice handler empty the list.
std::string rawName(const QListWidgetItem *item)
{
    return item->data(TForm2::PlaylistRole).toByteArray().toStdString();
}

} // namespace

TForm2::TForm2(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::Form2>())
{
    ui->setupUi(this);

    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    m_placement = std::make_unique<ScreenPlacement>(this, QPoint(372, 366));
    // The program ends with the main window, also while the chooser is open.
    setAttribute(Qt::WA_QuitOnClose, false);

    setFont(formFont(QStringLiteral("MS Sans Serif"), 11));
    ui->ListBox1->setItemDelegate(new ItemHeightDelegate(13, ui->ListBox1));

    connectGuarded(ui->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connectGuarded(ui->Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    // A double click on a name chooses it, as does Enter (eventFilter); both
    // only while "Auswählen" is on.
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this, [this] {
        if (ui->Button1->isEnabled())
            guarded(this, [this] { Button1Click(); });
    });
    ui->ListBox1->installEventFilter(this);

    Form2 = this;
}

TForm2::~TForm2()
{
    // A chooser created later may own the pointer by now; it is then left alone.
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::Button1Click()
{
    const QList<QListWidgetItem *> selected = ui->ListBox1->selectedItems();
    // The window is hidden before the handler runs; with no row selected it just closes.
    close();
    if (!selected.isEmpty() && m_choiceHandler)
        m_choiceHandler(rawName(selected.first()));
}

void TForm2::Button2Click()
{
    close();
}

void TForm2::keyPressEvent(QKeyEvent *event)
{
    // Gets the keys a focused button leaves unhandled; with the focus in the list, eventFilter
    // takes Escape first.
    if (event->key() == Qt::Key_Escape) {
        guarded(this, [this] { Button2Click(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm2::clearChoices()
{
    ui->ListBox1->clear();
}

void TForm2::showChoices(const std::vector<PlaylistChoice> &choices, int selected)
{
    // Clearing also drops the selection.
    ui->ListBox1->clear();
    for (const PlaylistChoice &choice : choices) {
        auto *item = new QListWidgetItem(
            QString::fromUtf8(choice.shownName.data(), static_cast<qsizetype>(choice.shownName.size())));
        // Stored as bytes because a name that is not valid UTF-8, say with a lone 0xFC, would not
        // survive a trip through QString.
        item->setData(PlaylistRole, QByteArray(choice.rawName.data(), static_cast<qsizetype>(choice.rawName.size())));
        ui->ListBox1->addItem(item);
    }
    if (selected >= 0 && selected < ui->ListBox1->count()) {
        QListWidgetItem *item = ui->ListBox1->item(selected);
        ui->ListBox1->setCurrentItem(item);
        ui->ListBox1->scrollToItem(item);
    } else {
        ui->ListBox1->clearSelection();
    }
    show();
    raise();
    activateWindow();
}

bool TForm2::event(QEvent *event)
{
    // setupUi and the window setters can send events before m_placement exists, hence the null
    // test below.
    const bool handled = QWidget::event(event);
    if (m_placement)
        m_placement->windowEvent(event);
    return handled;
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true keeps the key from the list; with the button off, Enter goes on to it.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ui->Button1->isEnabled()) {
            guarded(this, [this] { Button1Click(); });
            return true;
        }
        if (key == Qt::Key_Escape) {
            guarded(this, [this] { Button2Click(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm2::setChoiceEnabled(bool enabled)
{
    // Double click and Enter test this same state; Button1Click itself does not, so a new caller
    // must.
    ui->Button1->setEnabled(enabled);
}
