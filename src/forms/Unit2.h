#pragma once
// TForm2, the playlist chooser: Form1's "Playliste" fills ListBox1 with the
// choices the window logic listed and shows the window with the current
// playlist selected; "Auswählen" (or a double
// click or Enter on a name) hands the selected name to the choice handler
// that Form1 set; "Abbrechen" (or Escape) only hides the window.
//
// ListBox1 shows each name as a person reads it; the item keeps the name's
// raw bytes (PlaylistRole), which are what Form1 stores and Sync looks for.
#include "forms/widgets.h"
#include "logic/mainview.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class Form2;
}

class QListWidget;

class TForm2 : public QWidget
{
    Q_OBJECT

public:
    // Created hidden; sets Form2 to this window.
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    void Button1Click();
    // "Abbrechen": hides the window, the playlist stays as it was.
    void Button2Click();

    // Called by "Auswählen" with the chosen name's raw bytes, after the
    // window is hidden.
    using ChoiceHandler = std::function<void(const std::string &rawName)>;
    void setChoiceHandler(ChoiceHandler handler) { m_choiceHandler = std::move(handler); }

    // Lists the choices, selects row `selected` (-1: none) and shows the
    // window in front.
    void showChoices(const std::vector<PlaylistChoice> &choices, int selected);
    // Empties the list, shown or not.
    void clearChoices();

    // "Auswählen" (and choosing by double click or Enter) off while a sync
    // run uses the playlist name.
    void setChoiceEnabled(bool enabled);

    // The item data role that holds a listed name's raw bytes (a QByteArray).
    static constexpr int PlaylistRole = Qt::UserRole;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<ScreenPlacement> m_placement;
    std::unique_ptr<Ui::Form2> ui;
    ChoiceHandler m_choiceHandler;
};

extern TForm2 *Form2;
