#pragma once
// The prompts and boxes of the window: the input box, the message box with
// "OK", the question with "Ja" and "Nein", and the system's open-file dialog.
// The boxes are dialogs of their own (class #32770, as the system's message
// box), laid out for their text at the dpi of the monitor they open on: the
// system's message box would say "Yes" and "No" in the system's language and
// has no details.
#include "logic/mainview.h"
#include "win32/win32.h"

#include <optional>
#include <string>

// The input box: `prompt` above an edit field of at most 255 characters that
// starts with `current`, selected; "OK" (Enter) gives the field's text,
// "Abbrechen", Escape and the close box give nothing.
std::optional<std::wstring> runInputBox(HWND owner, const std::wstring &caption, const std::wstring &prompt,
                                        const std::wstring &current);

// A box with one "OK" button, or with "Ja" and "Nein" (true for "Ja"; Escape
// and the close box say "Nein"). `details`, when not empty, stand behind a
// button "Details einblenden...", in a read-only field.
bool runMessageBox(HWND owner, const std::wstring &caption, BoxIcon icon, const std::wstring &text,
                   const std::wstring &details);
bool runQuestion(HWND owner, const std::wstring &caption, const std::wstring &text, bool defaultYes);

// The system's open-file dialog for one kind of file, listed as `filterName`
// and matched by `pattern`; opened in the folder of `initialPath` with its
// file name in the name field. The chosen file's path, or nothing.
std::optional<std::wstring> runOpenFile(HWND owner, const std::wstring &title, const std::wstring &filterName,
                                        const std::wstring &pattern, const std::wstring &initialPath);

// The control id of a box's text, as in the system's message box.
constexpr int BoxTextId = 0xFFFF;
// The control id of the field with a box's details, and of the input box's edit.
constexpr int BoxDetailsId = 0x1001;
constexpr int BoxDetailsButtonId = 0x1002;
constexpr int InputEditId = 0x1003;
