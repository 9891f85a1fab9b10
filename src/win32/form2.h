#pragma once
// TForm2, the playlist chooser: "Playliste" fills ListBox1 and shows the
// window with the current playlist selected; "Auswählen" (or a double click,
// or Enter) hides it and hands the selected playlist's raw name to onChosen;
// "Abbrechen" (or Escape, or the close box) only hides it.
#include "logic/mainview.h"
#include "win32/controls.h"
#include "win32/layout.h"

#include <functional>
#include <string>
#include <vector>

class TForm2 : public Window
{
public:
    static constexpr wchar_t ClassName[] = L"TForm2";

    // Made hidden, owned by the main window.
    explicit TForm2(HWND owner);
    ~TForm2() override;

    void showChoices(const std::vector<PlaylistChoice> &choices, int selected);
    // An empty list, the window left as it is.
    void clearChoices();
    // "Auswählen", its double click and Enter off while a run uses the playlist.
    void setChoiceEnabled(bool enabled);

    std::function<void(const std::string &rawName)> onChosen;

private:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Button1Click();
    void hide();
    void setDpi(int dpi, const RECT *suggested);

    Control m_controls[Form2Controls.size()];
    std::vector<PlaylistChoice> m_choices;
    int m_dpi = 96;
    HFONT m_font = nullptr;
};
