#pragma once

// The program's one window and its four actions.
//
// How one conversion travels: the "Конвертирай" button calls convert_to_compose(), which
// takes the text of input_text without white space at either end, hands it to
// parse_docker_run() (the conversion library reads the run command and writes the compose
// text), puts that compose text into output_text, and puts generate_instructions() of the
// same compose text into instructions_text. A ConversionError, or any other failure on the
// way, ends in an error box titled "Грешка" and leaves both result fields as they were.
//
// The clipboard actions only move text: paste_input() replaces input_text with the
// clipboard's text; copy_output() and copy_instructions() put the trimmed text of their
// field on the clipboard, or warn when there is none.
//
// The converter is a QObject only so that the buttons can be connected to its actions;
// it has no virtual operations of its own. The window (`master`) owns every widget.

#include <QObject>
#include <string>
#include <string_view>

class QPlainTextEdit;
class QWidget;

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
    static std::string parse_docker_run(std::string docker_run);
    static std::string generate_project_name(std::string_view image);
    static std::string generate_instructions(std::string_view compose_yaml);

private:
    void copy_field(QPlainTextEdit* field, const QString& copied_message, const QString& empty_message);

    QWidget* master;
    QPlainTextEdit* input_text = nullptr;
    QPlainTextEdit* output_text = nullptr;
    QPlainTextEdit* instructions_text = nullptr;
};
