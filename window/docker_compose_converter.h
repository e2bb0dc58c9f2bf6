#pragma once

// The program's one window and its four actions.
//
// How one conversion travels: the "Конвертирай" button (or Ctrl+Return in the input
// field) calls convert_to_compose(), which hands the text of input_text, as the user typed
// it, to conversion::conversion_outcome() (outcome.h: the conversion library trims the
// white space at its ends, reads the run command and writes the compose text, with every
// option Compose can express when the "Всички опции" box is checked, its setup
// instructions, and what the user should know about the result), then puts that compose
// text into output_text, the instructions into instructions_text, and the notices into
// notice_area, which is hidden while there are none. A failed conversion ends in an error
// box titled "Грешка" with the outcome's description, and leaves both result fields and
// the notices as they were. Once a conversion has succeeded, ticking or unticking the box
// converts the input again, so the file on screen always matches the box. The CLI asks the
// same function for the same text, so both give the same file, notices and failures.
//
// The clipboard actions only move text: paste_input() replaces input_text with the
// clipboard's text; copy_output() and copy_instructions() put the trimmed text of their
// field on the clipboard, or warn when there is none. The notices are never copied.
//
// The converter is a QObject so that the buttons can be connected to its actions, and so
// that it can watch the window's resizes and layout requests to share the height among the
// fields. The window (`master`) owns every widget.

#include <QObject>
#include <string>
#include <string_view>

class NoticeArea;
class TextField;
class QCheckBox;
class QPlainTextEdit;
class QWidget;

namespace conversion {
struct ConversionOptions;
}

class DockerComposeConverter : public QObject
{
    Q_OBJECT

public:
    // Sets up `master` (title, size, background) and fills it with the widgets. `master`
    // must outlive the converter.
    explicit DockerComposeConverter(QWidget* master);

    void create_widgets();

    void paste_input();
    void copy_output();
    void copy_instructions();
    void convert_to_compose();
    void apply_all_options();

    // The conversion itself lives in the conversion library; these keep no state.
    static std::string parse_docker_run(std::string docker_run, const conversion::ConversionOptions& options);
    static std::string generate_project_name(std::string_view image);
    static std::string generate_instructions(std::string_view compose_yaml);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copy_field(QPlainTextEdit* field, const QString& copied_message, const QString& empty_message);
    void share_height();

    QWidget* master;
    // The lines of the compose file that a short window still shows.
    static constexpr int kept_output_lines = 8;

    TextField* input_text = nullptr;
    TextField* output_text = nullptr;
    TextField* instructions_text = nullptr;
    NoticeArea* notice_area = nullptr;
    QCheckBox* all_options_checkbox = nullptr;
    // Whether a conversion has succeeded since the window opened, so that the results on
    // screen come from one.
    bool converted = false;
};
