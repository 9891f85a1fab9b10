#include "win32/layout.h"

const char CreditLine[] = "MelodropPC \x96 Ihre Playlist auf dem MP3-Player";

// Button1 first: it lies above everything compact mode moves it over, and
// has the focus when the window opens. Then GroupBox1 with its buttons in
// their tab order, UpDown1, the banner (the version text above the logo's
// box, which reaches under it), and the credit line.
const std::array<ControlRow, 15> Form1Controls{{
    {IdButton1, ControlKind::PushButton, ParentId::Window, {448, 224, 81, 33}, "Sync", 0},
    {IdGroupBox1, ControlKind::GroupBox, ParentId::Window, {8, 64, 537, 153}, " Pfad - Laufwerksangaben ", 0},
    {IdButton2, ControlKind::PushButton, ParentId::GroupBox1, {408, 16, 113, 25}, "MP3Player setzen", 0},
    {IdButton3, ControlKind::PushButton, ParentId::GroupBox1, {408, 48, 113, 25}, "iTunes-Pfad", 0},
    {IdButton4, ControlKind::PushButton, ParentId::GroupBox1, {408, 80, 113, 25}, "Playliste", 0},
    {IdButton5, ControlKind::PushButton, ParentId::GroupBox1, {408, 112, 113, 25}, "Pfad im Player w\xE4hlen", 0},
    {IdLabel2, ControlKind::AutoLabel, ParentId::GroupBox1, {16, 20, 0, 13}, "", 0},
    {IdLabel3, ControlKind::Label, ParentId::GroupBox1, {16, 52, 385, 13}, "", 0},
    {IdLabel4, ControlKind::AutoLabel, ParentId::GroupBox1, {16, 84, 0, 13}, "", 0},
    {IdLabel5, ControlKind::AutoLabel, ParentId::GroupBox1, {16, 116, 0, 13}, "", 0},
    {IdUpDown1, ControlKind::UpDown, ParentId::Window, {536, 224, 8, 33}, "", 0},
    {IdGroupBox2, ControlKind::GroupBox, ParentId::Window, {-8, -5, 561, 65}, "", 0},
    {IdLabel1, ControlKind::Label, ParentId::GroupBox2, {87, 46, 103, 13}, "PC Version 0.3.1b", 0},
    {IdImage1, ControlKind::Picture, ParentId::GroupBox2, {4, 10, 89, 49}, "", 0},
    {IdLabel6, ControlKind::Label, ParentId::Window, {8, 240, 425, 13}, CreditLine, WS_DISABLED},
}};

const std::array<ControlRow, 3> Form2Controls{{
    {IdListBox1, ControlKind::ListBox, ParentId::Window, {0, 0, 329, 145}, "", 0},
    {IdChooserButton1, ControlKind::PushButton, ParentId::Window, {0, 152, 89, 33}, "Ausw\xE4hlen", BS_DEFPUSHBUTTON},
    {IdChooserButton2, ControlKind::PushButton, ParentId::Window, {240, 152, 89, 33}, "Abbrechen", 0},
}};
