#pragma once
// The layout of the two windows in pixels at 96 dpi, as tables: one row a
// control, in the order the controls are made, which is their order on the
// screen (the first lies on top) and the tab order.
#include "win32/controls.h"

#include <array>

// Control ids: the window's controls answer to them.
enum ControlId : int {
    IdButton1 = 101,
    IdButton2,
    IdButton3,
    IdButton4,
    IdButton5,
    IdGroupBox1,
    IdGroupBox2,
    IdLabel1,
    IdLabel2,
    IdLabel3,
    IdLabel4,
    IdLabel5,
    IdLabel6,
    IdUpDown1,
    IdImage1,
    // The chooser's: "Auswählen" and "Abbrechen" are its OK and Cancel.
    IdListBox1 = 201,
    IdChooserButton1 = IDOK,
    IdChooserButton2 = IDCANCEL,
};

enum class ParentId {
    Window,
    GroupBox1,
    GroupBox2,
};

struct ControlRow
{
    ControlId id;
    ControlKind kind;
    ParentId parent;
    DesignRect rect;
    // Windows-1252, as texts.h.
    const char *caption;
    DWORD style;
};

struct WindowLayout
{
    int left;
    int top;
    int clientWidth;
    int clientHeight;
};

inline constexpr WindowLayout Form1Layout{296, 89, 550, 262};
inline constexpr WindowLayout Form2Layout{372, 366, 331, 186};

extern const std::array<ControlRow, 15> Form1Controls;
extern const std::array<ControlRow, 3> Form2Controls;

// The credit line of Label6.
extern const char CreditLine[];
