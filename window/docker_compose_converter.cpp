#include "docker_compose_converter.h"

#include "converter.h"
#include "notice_area.h"
#include "outcome.h"
#include "text_field.h"
#include "white_space.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <exception>
#include <initializer_list>
#include <utility>

namespace {

const QColor window_colour{0xf0, 0xf0, 0xf0}; // "#f0f0f0"

// The window was drawn for Windows fonts. Where Arial is missing, Liberation Sans takes
// its place with the same metrics. Asking for it by name spares the font matcher a search
// of every installed font for something like Arial, which it would otherwise run for each
// script the window's texts use. Consolas has no metric twin, so its style hint lets the
// font matcher pick the system's monospace font.
const QString& sans_family()
{
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        const QString arial = QStringLiteral("Arial");
        const QString twin = QStringLiteral("Liberation Sans");
        if (!installed.contains(arial, Qt::CaseInsensitive) && installed.contains(twin, Qt::CaseInsensitive)) {
            return twin;
        }
        return arial;
    }();
    return family;
}

QFont arial(int point_size, QFont::Weight weight = QFont::Normal)
{
    QFont font(sans_family(), point_size, weight);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont consolas(int point_size)
{
    QFont font(QStringLiteral("Consolas"), point_size);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

// Fills the widget with the colour through its own background role: Window for panels and
// labels, Button for the check box.
void paint_background(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// An element of the column with its own margins around it. Neighbouring margins add up,
// as each element's margins belong to that element alone.
QBoxLayout* with_margins(QWidget* widget, int left, int top, int right, int bottom, Qt::Alignment alignment = {})
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    layout->addWidget(widget, 0, alignment);
    return layout;
}

QLabel* make_heading(QWidget* parent)
{
    auto* heading = new QLabel(QStringLiteral("Run → Docker Compose"), parent);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setFont(arial(16, QFont::Bold));
    paint_background(heading, window_colour);
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, QColor(0x33, 0x33, 0x33)); // "#333333"
    heading->setPalette(palette);
    return heading;
}

// A panel with a label over a text field; returns the panel and hands back the field.
// The label names the field, for screen readers as well.
QWidget* make_field_section(QWidget* parent, const QString& label_text, const QString& field_name, int lines,
                            TextField*& field)
{
    auto* section = new QWidget(parent);
    paint_background(section, window_colour);

    auto* label = new QLabel(label_text, section);
    label->setFont(arial(10));
    paint_background(label, window_colour);

    field = new TextField(lines, 70, section);
    field->setObjectName(field_name);
    field->setFont(consolas(10));
    label->setBuddy(field);

    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(label, 0, Qt::AlignLeft);
    layout->addWidget(field);
    return section;
}

// The notices of the last conversion: prose, so in the labels' font, on a pale amber
// background that sets them apart from the fields.
NoticeArea* make_notice_area(QWidget* parent)
{
    auto* area = new NoticeArea(parent);
    area->setObjectName(QStringLiteral("notice_label"));
    area->setAccessibleName(QStringLiteral("Бележки"));
    area->setFont(arial(10));
    QPalette palette = area->palette();
    palette.setColor(QPalette::Base, QColor(0xff, 0xf8, 0xe1)); // "#FFF8E1"
    palette.setColor(QPalette::Text, QColor(0x33, 0x33, 0x33)); // "#333333"
    area->setPalette(palette);
    return area;
}

// Qt's own button painting lays a lighter gradient over the palette colour; a style sheet
// that sets the border as well makes the button a flat fill of exactly its colour.
QPushButton* make_button(QWidget* parent, const QString& text, const QString& name, const QString& colour)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFont(arial(10, QFont::Bold));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; border: 1px solid %1; padding: 4px 8px; }")
            .arg(colour));
    return button;
}

// The switch between the plain conversion and the one that carries over everything;
// unchecked, the window converts as it always has.
QCheckBox* make_all_options_checkbox(QWidget* parent)
{
    auto* checkbox = new QCheckBox(QStringLiteral("Всички опции"), parent);
    checkbox->setObjectName(QStringLiteral("all_options_checkbox"));
    checkbox->setFont(arial(10));
    paint_background(checkbox, window_colour);
    checkbox->setToolTip(QStringLiteral("Пренася също променливите на средата, мрежите, командата и останалите "
                                        "опции, а не само портовете, томовете, политиката за рестартиране и "
                                        "логовете."));
    return checkbox;
}

// A row of controls standing side by side from the left, 5 pixels of margin on either
// side of each.
QWidget* make_button_row(QWidget* parent, std::initializer_list<QWidget*> controls)
{
    auto* row = new QWidget(parent);
    paint_background(row, window_colour);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* control : controls) {
        control->setParent(row);
        layout->addLayout(with_margins(control, 5, 0, 5, 0));
    }
    layout->addStretch();
    return row;
}

// The text without the program's white space at either end (which QString::trimmed()
// would not match: it leaves U+001C..U+001F), trimmed by the conversion library in UTF-8.
QString trimmed_white_space(const QString& text)
{
    std::string utf8 = text.toStdString();
    conversion::trim_white_space_in_place(utf8);
    return QString::fromStdString(utf8);
}

// The field's text as the user typed or pasted it. QPlainTextEdit::toPlainText() would
// turn non-breaking spaces into plain ones and U+2028 into a line feed; only the block
// separators become line feeds here, so the conversion sees what the CLI would be given.
QString field_text(const QPlainTextEdit* field)
{
    QString text = field->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// Deletes everything in the field, then inserts the new text, as one step that the user
// can undo. Working through a separate cursor leaves the focus where it is.
void replace_content(QPlainTextEdit* field, const QString& text)
{
    QTextCursor cursor(field->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    cursor.endEditBlock();
}

// The clipboard actions have no box of their own for a failure (in practice only running
// out of memory); like a toolkit reporting a failed callback, they note it on stderr and
// the window stays usable.
void report_failed_action(const char* action, const char* failure)
{
    qWarning("%s: %s", action, failure);
}

} // namespace

DockerComposeConverter::DockerComposeConverter(QWidget* master_) : master(master_)
{
    master->setWindowTitle(QStringLiteral("Docker Run → Docker Compose Конвертор"));
    master->resize(700, 850);
    paint_background(master, window_colour);
    create_widgets();
}

void DockerComposeConverter::create_widgets()
{
    QLabel* heading = make_heading(master);

    QWidget* input_section = make_field_section(master, QStringLiteral("Тук поставете Docker Run Командата:"),
                                                QStringLiteral("input_text"), 6, input_text);

    QPushButton* paste_button =
        make_button(master, QStringLiteral("Поставяне"), QStringLiteral("paste_button"), QStringLiteral("#2196F3"));
    QPushButton* convert_button =
        make_button(master, QStringLiteral("Конвертирай"), QStringLiteral("convert_button"), QStringLiteral("#4CAF50"));
    all_options_checkbox = make_all_options_checkbox(master);
    QWidget* action_row = make_button_row(master, {paste_button, convert_button, all_options_checkbox});

    QWidget* output_section = make_field_section(master, QStringLiteral("Готовият Docker Compose Файл:"),
                                                 QStringLiteral("output_text"), 15, output_text);
    notice_area = make_notice_area(master);

    QPushButton* copy_output_button = make_button(master, QStringLiteral("Копиране на Compose"),
                                                  QStringLiteral("copy_output_button"), QStringLiteral("#FF9800"));
    QPushButton* copy_instructions_button =
        make_button(master, QStringLiteral("Копиране на Инструкции"), QStringLiteral("copy_instructions_button"),
                    QStringLiteral("#9C27B0"));
    QWidget* copy_row = make_button_row(master, {copy_output_button, copy_instructions_button});

    QWidget* instructions_section = make_field_section(master, QStringLiteral("Инструкции за създаване:"),
                                                       QStringLiteral("instructions_text"), 6, instructions_text);

    connect(paste_button, &QPushButton::clicked, this, &DockerComposeConverter::paste_input);
    connect(convert_button, &QPushButton::clicked, this, &DockerComposeConverter::convert_to_compose);
    connect(copy_output_button, &QPushButton::clicked, this, &DockerComposeConverter::copy_output);
    connect(copy_instructions_button, &QPushButton::clicked, this, &DockerComposeConverter::copy_instructions);
    connect(all_options_checkbox, &QCheckBox::toggled, this, &DockerComposeConverter::apply_all_options);
    // Ctrl+Return converts from the input field, with the keypad's Enter as well.
    for (const QKeyCombination keys : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(keys), input_text);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, &DockerComposeConverter::convert_to_compose);
    }

    // One column, each element with its own margins; whatever height is left over stays
    // below the last section.
    auto* column = new QVBoxLayout(master);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(with_margins(heading, 0, 20, 0, 10, Qt::AlignHCenter));
    column->addLayout(with_margins(input_section, 20, 10, 20, 10));
    column->addLayout(with_margins(action_row, 20, 5, 20, 5));
    // The notices stand 5 pixels under the output field; a layout spaces only the widgets
    // it shows, so while they are hidden the output section stands as if alone.
    QBoxLayout* output_with_notices = with_margins(output_section, 20, 10, 20, 10);
    output_with_notices->setSpacing(5);
    output_with_notices->addWidget(notice_area);
    column->addLayout(output_with_notices);
    column->addLayout(with_margins(copy_row, 20, 5, 20, 5));
    column->addLayout(with_margins(instructions_section, 20, 10, 20, 10));
    column->addStretch();
    master->installEventFilter(this);
}

// The height is shared anew when the window gets a new size, and when a widget asks for
// another one: the notice area as it shows, hides, or wraps its notices into more lines.
bool DockerComposeConverter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == master && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        share_height();
    }
    return QObject::eventFilter(watched, event);
}

// The fields and the notices ask for their full lines, and a window that is too short for
// all of them still shows at least their fewest lines. The height beyond those goes first
// to the output field, up to eight lines: the compose file is what the user came for. Then
// to the notices, up to their five lines, then to the output field up to its full lines,
// and last in equal parts to the input and instructions fields. As the window shrinks, the
// input and instructions give up their lines first, then the output down to eight, then
// the notices, which scroll. Runs when the window has its new size and before its layout
// hears of it, and before the layout answers a widget that asks for another size.
void DockerComposeConverter::share_height()
{
    int spare = master->height() - master->layout()->minimumSize().height();
    const auto room = [](const QWidget* widget) {
        return widget->sizeHint().height() - widget->minimumSizeHint().height();
    };
    // Takes up to `wanted` pixels of what is spare.
    const auto take = [&spare](int wanted) {
        const int taken = std::clamp(wanted, 0, std::max(spare, 0));
        spare -= taken;
        return taken;
    };
    const int output_fewest = output_text->minimumSizeHint().height();
    int output_extra = take(std::min(room(output_text), output_text->height_for(kept_output_lines) - output_fewest));
    const int notices_extra = notice_area->isHidden() ? 0 : take(room(notice_area));
    output_extra += take(room(output_text) - output_extra);
    const int input_extra = take(std::min(room(input_text), (spare + 1) / 2));
    const int instructions_extra = take(room(instructions_text));

    // The column keeps the size it last asked of a section until told. Telling it only of a
    // change lets the layout's request that follows end here.
    const auto limit = [](QWidget* widget, int extra, QWidget* section) {
        const int height = widget->minimumSizeHint().height() + extra;
        if (widget->maximumHeight() != height) {
            widget->setMaximumHeight(height);
            section->updateGeometry();
        }
    };
    limit(output_text, output_extra, output_text->parentWidget());
    limit(notice_area, notices_extra, notice_area);
    limit(input_text, input_extra, input_text->parentWidget());
    limit(instructions_text, instructions_extra, instructions_text->parentWidget());
    // Laying the column out now, rather than at the next turn of the event loop, places the
    // fields at their new heights before anything is drawn.
    master->layout()->activate();
}

// Paste replaces the whole input with the clipboard's text, untrimmed. When the clipboard
// holds no text at all (an image, or nothing), the input is kept: wiping a typed command
// for nothing would lose the user's work. An empty text is still text and empties it.
void DockerComposeConverter::paste_input()
{
    try {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (data == nullptr || !data->hasText()) {
            return;
        }
        replace_content(input_text, data->text());
    } catch (const std::exception& error) {
        report_failed_action("Поставянето не успя", error.what());
    } catch (...) {
        report_failed_action("Поставянето не успя", "неочаквана грешка");
    }
}

void DockerComposeConverter::copy_output()
{
    copy_field(output_text, QStringLiteral("Docker Compose файлът е копиран в буферната памет."),
               QStringLiteral("Няма текст за копиране."));
}

void DockerComposeConverter::copy_instructions()
{
    copy_field(instructions_text, QStringLiteral("Инструкциите са копирани в буферната памет."),
               QStringLiteral("Няма инструкции за копиране."));
}

void DockerComposeConverter::copy_field(QPlainTextEdit* field, const QString& copied_message,
                                        const QString& empty_message)
{
    try {
        const QString text = trimmed_white_space(field_text(field));
        if (text.isEmpty()) {
            QMessageBox::warning(master, QStringLiteral("Грешка"), empty_message);
            return;
        }
        QGuiApplication::clipboard()->setText(text);
        QMessageBox::information(master, QStringLiteral("Копиране"), copied_message);
    } catch (const std::exception& error) {
        report_failed_action("Копирането не успя", error.what());
    } catch (...) {
        report_failed_action("Копирането не успя", "неочаквана грешка");
    }
}

// Both result fields and the notices change only once the whole conversion has succeeded,
// so a failure leaves the earlier results in place. Qt cannot carry an exception through
// its event loop, so every failure ends here, in the error box, worded as the CLI words it.
void DockerComposeConverter::convert_to_compose()
{
    QString failure;
    try {
        const conversion::Outcome outcome = conversion::conversion_outcome(
            field_text(input_text).toStdString(), {.all_options = all_options_checkbox->isChecked()},
            conversion::Instructions::Written);
        if (outcome.converted) {
            const QString compose_text = QString::fromStdString(outcome.compose);
            const QString instructions = QString::fromStdString(outcome.instructions);
            QStringList notices;
            for (const std::string& notice : outcome.notices) {
                notices.append(QString::fromStdString(notice));
            }

            replace_content(output_text, compose_text);
            replace_content(instructions_text, instructions);
            notice_area->set_notices(notices);
            converted = true;
            return;
        }
        failure = QString::fromStdString(outcome.failure);
    } catch (...) {
        failure = QString::fromStdString(conversion::failure_description(std::current_exception()));
    }
    QMessageBox::critical(master, QStringLiteral("Грешка"), failure);
}

// Once the window shows a converted file, the box changes what that file holds: the input
// is converted again, as it stands now, so that the file on screen always answers to both
// the input and the box. Before any conversion there is no file to keep in step.
void DockerComposeConverter::apply_all_options()
{
    if (converted) {
        convert_to_compose();
    }
}

std::string DockerComposeConverter::parse_docker_run(std::string docker_run,
                                                     const conversion::ConversionOptions& options)
{
    return conversion::parse_docker_run(std::move(docker_run), options);
}

std::string DockerComposeConverter::generate_project_name(std::string_view image)
{
    return conversion::generate_project_name(image);
}

std::string DockerComposeConverter::generate_instructions(std::string_view compose_yaml)
{
    return conversion::generate_instructions(compose_yaml);
}
