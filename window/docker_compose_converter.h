#pragma once

// The program's one window and its four actions.
//
// How one conversion travels: the "Конвертирай" button (or Ctrl+Return in the input
// field) calls convert_to_compose(), which hands the text of input_text, as the user typed
// it, to conversion::convert() (the conversion library trims the white space at its ends,
// reads the run command and writes the compose text, with every option Compose can express
// when the "Всички опции" box is checked, and says what the user should know about the
// result), puts that compose text into output_text, generate_instructions() of the same
// compose text into instructions_text, and the library's notices into notice_area, which
// is hidden while there are none. A ConversionError, or any other failure on the way, ends
// in an error box titled "Грешка" and leaves both result fields and the notices as they
// were. The CLI hands the same text to the same library, so both write the same compose
// text and give the same notices.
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
    QPlainTextEdit* input_text = nullptr;
    QPlainTextEdit* output_text = nullptr;
    QPlainTextEdit* instructions_text = nullptr;
    NoticeArea* notice_area = nullptr;
    QCheckBox* all_options_checkbox = nullptr;
};
