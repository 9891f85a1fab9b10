#include "Unit2.h"

#include "main.h"
#include "platform/ansi.h"
#include "platform/guard.h"
#include "platform/widgets.h"

// uic names setupUi's parameter after the form, which is also the global's name.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "ui_Unit2.h"
#pragma GCC diagnostic pop

TForm2 *Form2 = nullptr;

void ListBoxPlaylists::clear()
{
    // Clearing also drops the selection: after a listing nothing is selected.
    m_listBox->clear();
}

void ListBoxPlaylists::add(const std::string &name)
{
    m_listBox->addItem(fromAnsi(name));
}

TForm2::TForm2(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::Form2>())
{
    ui->setupUi(this);
    m_playlists = std::make_unique<ListBoxPlaylists>(ui->ListBox1);

    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    move(372, 366);
    // The program ends with the main window, also while the chooser is open.
    setAttribute(Qt::WA_QuitOnClose, false);

    setFont(formFont(QStringLiteral("MS Sans Serif"), 11));
    ui->ListBox1->setItemDelegate(new ItemHeightDelegate(13, ui->ListBox1));

    connectGuarded(ui->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);

    Form2 = this;
}

TForm2::~TForm2()
{
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::Button1Click()
{
    const QList<QListWidgetItem *> selected = ui->ListBox1->selectedItems();
    if (!selected.isEmpty())
        setLabelText(Form1->playlistLabel(), selected.first()->text());
    close();
}

void TForm2::setChoiceEnabled(bool enabled)
{
    ui->Button1->setEnabled(enabled);
}
