#pragma once
// TForm2, the playlist chooser: Form1's "Playliste" fills ListBox1 and shows
// the window; "Auswählen" puts the selected name into Form1's Label4.
#include "iTunesPlugs.h"

#include <QWidget>

#include <memory>

namespace Ui {
class Form2;
}

class QListWidget;

// The list box as ListPlaylists sees it: names arrive as Windows-1252 text.
class ListBoxPlaylists : public PlaylistList
{
public:
    explicit ListBoxPlaylists(QListWidget *listBox) : m_listBox(listBox) {}
    void clear() override;
    void add(const std::string &name) override;

private:
    QListWidget *m_listBox;
};

class TForm2 : public QWidget
{
    Q_OBJECT

public:
    // Created hidden; sets Form2 to this window.
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    void Button1Click();

    PlaylistList &playlists() { return *m_playlists; }

    // "Auswählen" off while a sync run uses the playlist name.
    void setChoiceEnabled(bool enabled);

private:
    std::unique_ptr<Ui::Form2> ui;
    std::unique_ptr<ListBoxPlaylists> m_playlists;
};

extern TForm2 *Form2;
