#pragma once
// The prompts and boxes of the tool: the input box, the open-file dialog and
// the message boxes. All of them go through class Prompts, which tests can
// answer in advance and which records what it showed, so the real windows
// can be driven without a person.
#include <QDialog>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QWidget;

// A modal prompt with a caption, a prompt text, one edit field of at most 255
// characters and the buttons "OK" and "Abbrechen".
class InputBox : public QDialog
{
    Q_OBJECT

public:
    InputBox(QWidget *parent, const QString &caption, const QString &prompt, const QString &defaultText);

    QLabel *promptLabel() const { return m_prompt; }
    QLineEdit *edit() const { return m_edit; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The field's text when the box was left with "OK" or Enter; the default
    // after "Abbrechen", Escape or closing the window.
    QString answer() const;

private:
    QString m_default;
    QLabel *m_prompt;
    QLineEdit *m_edit;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// The state of an open-file dialog that lives as long as its form: the file
// name (a Windows path) survives a cancel and is what the next use shows.
class OpenDialog : public QObject
{
    Q_OBJECT

public:
    explicit OpenDialog(QObject *parent = nullptr);

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &windowsPath) { m_fileName = windowsPath; }

    // Shown in the dialog's file-type list; the dialog lists "*.xml" files under it.
    QString filter() const { return m_filter; }
    void setFilter(const QString &filter) { m_filter = filter; }

    // A Windows path whose folder the dialog opens in, when it has one and
    // that folder exists.
    QString initialPath() const { return m_initialPath; }
    void setInitialPath(const QString &windowsPath) { m_initialPath = windowsPath; }

private:
    QString m_fileName;
    QString m_filter;
    QString m_initialPath;
};

class Prompts
{
public:
    enum class Icon {
        None,
        Warning,
        Error
    };

    struct Box
    {
        QString caption;
        QString text;
        Icon icon = Icon::None;
        // What the box's details button shows; empty when it has none.
        QString details;
    };

    enum class Kind {
        Input,
        OpenFile,
        Question
    };

    // What a prompt asked: the input box's caption, prompt text and default
    // text; for the open-file dialog its filter text, the folder (Windows
    // path) it opened in and the file name it showed; for a question its
    // caption and text.
    struct Prompt
    {
        Kind kind = Kind::Input;
        QString caption;
        QString text;
        QString defaultText;
    };

    // Returns defaultText when cancelled.
    static QString inputBox(QWidget *parent, const QString &caption, const QString &prompt, const QString &defaultText);
    // The same box; nothing when it was cancelled ("Abbrechen", Escape or
    // closing it), so that a cancel can change nothing.
    static std::optional<QString> askInput(QWidget *parent, const QString &caption, const QString &prompt,
                                           const QString &defaultText);
    // True when the user confirmed a file; the dialog's file name is then
    // that file's Windows path, and is left alone otherwise.
    static bool openFile(QWidget *parent, OpenDialog &dialog);

    // Boxes with the caption "MelodropPC" and one OK button, waiting for it.
    static void message(QWidget *parent, const QString &text);
    static void warning(QWidget *parent, const QString &text);
    static void error(QWidget *parent, const QString &text);
    // The warning box with a details button that shows `details`.
    static void warning(QWidget *parent, const QString &text, const QString &details);

    // The box the functions above show; `details` empty: no details button.
    static std::unique_ptr<QMessageBox> makeBox(QWidget *parent, const QString &text, Icon icon,
                                                const QString &details = QString());

    // A question with the caption "MelodropPC" and the buttons "Ja" and
    // "Nein"; true for "Ja". Escape and closing the box answer "Nein".
    // defaultYes: "Ja" is the button that Enter presses.
    static bool question(QWidget *parent, const QString &text, bool defaultYes);
    static std::unique_ptr<QMessageBox> makeQuestion(QWidget *parent, const QString &text, bool defaultYes);

    // Test seam. Unattended: boxes are only recorded, and a prompt without a
    // preset answer counts as cancelled (a question as answered "Nein"). A
    // preset answer is used by the next prompt of its kind, attended or not.
    static void setUnattended(bool unattended);
    static void presetInput(const QString &answer);
    static void presetInputCancel();
    static void presetOpenFile(const QString &windowsPath);
    static void presetOpenFileCancel();
    static void presetQuestion(bool yes);
    // Preset answers not used yet.
    static int pendingAnswers();
    static const std::vector<Box> &boxes();
    static const std::vector<Prompt> &prompts();
    // Forgets presets and records; the unattended switch stays.
    static void reset();
};

// The Windows path of a native path on the drive whose root is the longest
// beginning of it ("E:\a\b", Z: at the latest), else the native path itself,
// in Windows-1252.
std::string windowsPathFromNative(const std::string &nativePath);
