// The converter window under the offscreen platform: the Convert action and its two modes,
// the notices, the clipboard actions on Qt's in-process clipboard, the keyboard and
// screen-reader access, and the layout that the window's layouts produce.

#include "conversion_error.h"
#include "converter.h"
#include "docker_compose_converter.h"
#include "modal_box_recorder.h"
#include "notice_area.h"
#include "same_answer.h"
#include "text_field.h"
#include "window_under_test.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <memory>

namespace {

// The -d and --name options leave no trace in the expected file below: the project and the service
// are both named nginx, after the image.
const QString worked_example =
    QStringLiteral("docker run -d --name web -p 80:80 -p 443:443 -v /srv/site:/usr/share/nginx/html --restart "
                   "unless-stopped --log-opt max-size=10m --log-opt max-file=3 nginx:1.25");

// Compared as a whole, so a change in the order of the keys, the indentation, the quotes or the
// final line feed fails the tests that use it.
const QString worked_example_compose = QStringLiteral("version: '3.8'\n"
                                                      "\n"
                                                      "name: nginx\n"
                                                      "\n"
                                                      "services:\n"
                                                      "  nginx:\n"
                                                      "    image: nginx:1.25\n"
                                                      "    ports:\n"
                                                      "      - 80:80\n"
                                                      "      - 443:443\n"
                                                      "    volumes:\n"
                                                      "      - /srv/site:/usr/share/nginx/html\n"
                                                      "    restart: unless-stopped\n"
                                                      "    logging:\n"
                                                      "      options:\n"
                                                      "        max-size: 10m\n"
                                                      "        max-file: 3\n");

// Two commands: the ordinary conversion takes the first and says so.
const QString two_commands = QStringLiteral("docker run -d nginx\ndocker run -d redis");

// The instructions contain the compose text, so comparing with this also shows that the window
// passed on the compose it displays.
QString instructions_for(const QString& compose)
{
    return QString::fromStdString(conversion::generate_instructions(compose.toStdString()));
}

QString no_image_description()
{
    // The error is built only to read its text and is never thrown, so the expected message
    // follows the library's wording.
    return QString::fromUtf8(conversion::ConversionError(conversion::ConversionError::Reason::NoImage).what());
}

// The widget's rectangle in the coordinates of the window.
QRect in_window(const QWidget* widget, const QWidget* window)
{
    // The window must be the widget itself or one of its ancestors. A widget at (5, 10) in a
    // parent that stands at (20, 40) of the window gives (25, 50).
    return {widget->mapTo(window, QPoint(0, 0)), widget->size()};
}

// The field's text as it holds it: only the block separators become line feeds, where
// toPlainText() would also change no-break spaces and U+2028.
QString raw_text(const QPlainTextEdit* field)
{
    QString text = field->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// The library's notices for a text, as the notice area shows them: one to a line.
QString notices_for(const QString& text, bool all_options)
{
    // convert() throws for a text that has no conversion, so this is only for texts that do
    // convert.
    const conversion::Conversion conversion = conversion::convert(text.toStdString(), {.all_options = all_options});
    QStringList notices;
    for (const std::string& notice : conversion.notices) {
        notices.append(QString::fromStdString(notice));
    }
    return notices.join(QLatin1Char('\n'));
}

// Notices of one line each, for the tests of the notice area's size.
QStringList numbered_notices(int count)
{
    // A count of 0 gives an empty list, which is how a test asks the notice area to hide.
    QStringList notices;
    for (int i = 1; i <= count; ++i) {
        notices.append(QStringLiteral("Бележка номер %1.").arg(i));
    }
    return notices;
}

// One pixel of exactly this colour is enough. The bounds are inclusive because QRect's bottom()
// and right() are the last row and column inside it. Image and window coordinates are taken as
// equal, which holds at a device pixel ratio of 1.
bool contains_colour(const QImage& image, const QRect& area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class ConverterWindowTest : public QObject
{
    Q_OBJECT

private:
    QPlainTextEdit* input() const { return subject->field(QStringLiteral("input_text")); }
    QPlainTextEdit* output() const { return subject->field(QStringLiteral("output_text")); }
    QPlainTextEdit* instructions() const { return subject->field(QStringLiteral("instructions_text")); }
    QClipboard* clipboard() const { return QGuiApplication::clipboard(); }
    QCheckBox* all_options() const
    {
        return subject->window()->findChild<QCheckBox*>(QStringLiteral("all_options_checkbox"));
    }
    // findChild() finds hidden widgets as well, so this works before the area has ever been shown.
    NoticeArea* notice_area() const
    {
        return subject->window()->findChild<NoticeArea*>(QStringLiteral("notice_label"));
    }

    // The layout does its work from the event loop, where a notice area that was shown, or
    // that wraps its lines anew, gets the height it asks for, or what a short window leaves
    // it; waits until that is done.
    void settle() const
    {
        NoticeArea* area = notice_area();
        if (area->isVisible()) {
            QTRY_COMPARE(area->height(), std::min(area->sizeHint().height(), area->maximumHeight()));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    // Gives the notices straight to the area without a conversion, so a test can choose their
    // number and length freely.
    void show_notices(const QStringList& notices) const
    {
        notice_area()->set_notices(notices);
        settle();
    }

    // Where every widget of the window stands, but the notice area and what it holds.
    QList<QRect> geometry_of_the_rest() const
    {
        // The rectangles carry no names and are compared by position in the list. Two snapshots
        // match only while the window has the same children in the same order, which holds as long
        // as no widget is created or removed between them.
        QList<QRect> areas;
        for (const QWidget* widget : subject->window()->findChildren<QWidget*>()) {
            // The second condition leaves out the area's own viewport and scroll bars, which move
            // with it.
            if (widget != notice_area() && !notice_area()->isAncestorOf(widget)) {
                areas.append(in_window(widget, subject->window()));
            }
        }
        return areas;
    }

    // Key events and focus checks need an active window, and activation arrives through the event
    // loop, so a test that uses the keyboard calls this first.
    void activate_window() const
    {
        subject->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(subject->window()));
    }

    // Resizes the window and waits until its layout has laid it out at the new size.
    void resize_window(int width, int height) const
    {
        QWidget* window = subject->window();
        window->resize(width, height);
        // Two waits, because the window can have its new size before the layout has followed. The
        // size asked for must not be below the window's minimum, or the first wait runs out.
        QTRY_COMPARE(window->size(), QSize(width, height));
        QTRY_COMPARE(window->layout()->geometry(), window->rect());
    }

    // Whether the field shows `lines` lines whole, without scrolling.
    static bool shows_lines(QPlainTextEdit* field, int lines)
    {
        // For 3 lines this is two lines with a line feed and a last one without; a final line feed
        // would add an empty fourth line. Whatever the field held before is lost.
        field->setPlainText(QStringLiteral("line\n").repeated(lines - 1) + QStringLiteral("line"));
        QApplication::processEvents();
        return field->verticalScrollBar()->maximum() == 0;
    }

    // Goes through the button, so the check box decides the mode as it does for a user. The text
    // is set at once rather than typed, which replaces what the field held.
    void convert(const QString& command)
    {
        input()->setPlainText(command);
        subject->click(QStringLiteral("convert_button"));
    }

    // Both are created in init() and released in cleanup(). The recorder is declared second, so it
    // is also the first to go if the test object is destroyed while they exist.
    std::unique_ptr<WindowUnderTest> subject;
    std::unique_ptr<ModalBoxRecorder> boxes;

private Q_SLOTS:
    void init()
    {
        // The clipboard belongs to the application and not to the window, so what one test left on
        // it would reach the next.
        clipboard()->clear();
        subject = std::make_unique<WindowUnderTest>();
        // Always on, so that a box nobody expected is recorded and closed rather than
        // holding the test forever.
        boxes = std::make_unique<ModalBoxRecorder>();
    }

    void cleanup()
    {
        // The recorder goes first, so its timer no longer polls while the window is taken down.
        boxes.reset();
        subject.reset();
        clipboard()->clear();
        // A window or box left open would take part in the next test. The check waits because
        // widgets may be deleted from the event loop.
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // ---- Convert ----

    void convert_fills_both_results()
    {
        // Typed key by key, unlike in convert(), so the field's own input handling is part of this
        // test.
        QTest::keyClicks(input(), worked_example);
        subject->click(QStringLiteral("convert_button"));

        QVERIFY(boxes->boxes().isEmpty());
        QCOMPARE(output()->toPlainText(), worked_example_compose);
        QCOMPARE(instructions()->toPlainText(), instructions_for(worked_example_compose));
        QVERIFY(instructions()->toPlainText().endsWith(
            QStringLiteral("Направено с ❤️от Зоревик\n")));
        // A conversion reads the input field and must leave it as it was.
        QCOMPARE(input()->toPlainText(), worked_example);
    }

    // The input is trimmed with the program's white space, which reaches beyond
    // QString::trimmed(): U+001F and U+3000 at the ends must not become the image.
    void convert_trims_the_input()
    {
        // Both ends mix ordinary white space with rarer characters: U+001F, U+3000 and a space in
        // front, a line feed, U+001C and a no-break space behind. The result must equal that of
        // the bare command.
        convert(QStringLiteral("\x1f\u3000 ") + worked_example + QStringLiteral("\n\x1c\u00a0"));

        QVERIFY(boxes->boxes().isEmpty());
        QCOMPARE(output()->toPlainText(), worked_example_compose);
    }

    // Three inputs that leave no image name, each in its own way, so all must end in the same
    // message.
    void failed_conversion_keeps_earlier_results_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("empty input") << QString();
        QTest::newRow("only white space") << QStringLiteral(" \t\n\r\x1f\u3000\u2028 ");
        QTest::newRow("only the phrase docker run") << QStringLiteral("  docker run  ");
    }

    void failed_conversion_keeps_earlier_results()
    {
        QFETCH(QString, command);
        convert(worked_example);
        // The user's own edits count as the earlier results too.
        output()->appendPlainText(QStringLiteral("# my note"));
        input()->setPlainText(command);
        // Read back from the field instead of using command: the field turns separators such as \r
        // and U+2028 into line feeds, so the row's own text could differ even though nothing
        // touched the field.
        const QString input_before = input()->toPlainText();
        const QString output_before = output()->toPlainText();
        const QString instructions_before = instructions()->toPlainText();

        subject->click(QStringLiteral("convert_button"));

        // Exactly one box: none would mean a silent failure, and two that the same failure was
        // reported twice.
        QCOMPARE(boxes->boxes().size(), 1);
        const ModalBoxRecorder::Box& box = boxes->boxes().constFirst();
        QCOMPARE(box.title, QStringLiteral("Грешка"));
        QCOMPARE(box.text, no_image_description());
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.parent, subject->window());
        QCOMPARE(output()->toPlainText(), output_before);
        QCOMPARE(instructions()->toPlainText(), instructions_before);
        QCOMPARE(input()->toPlainText(), input_before);
    }

    void second_conversion_replaces_edited_results()
    {
        convert(worked_example);
        // Typing over the full selection replaces the compose text, while the instructions are
        // only added to. Both kinds of edit must be gone after the next conversion.
        output()->selectAll();
        QTest::keyClicks(output(), QStringLiteral("edited by hand"));
        instructions()->appendPlainText(QStringLiteral("more notes"));

        convert(QStringLiteral("docker run -p 8080:80 httpd"));

        QVERIFY(boxes->boxes().isEmpty());
        const QString compose = QString::fromStdString(conversion::parse_docker_run("docker run -p 8080:80 httpd"));
        QCOMPARE(output()->toPlainText(), compose);
        QCOMPARE(instructions()->toPlainText(), instructions_for(compose));
    }

    // A 10 MB command, as a paste of a generated script might bring: Paste and Convert
    // finish, the window stays usable, and both results hold the whole conversion.
    void enormous_command_pastes_and_converts()
    {
        QString command = QStringLiteral("docker run -d \\\n");
        int n = 0;
        while (command.size() < 10 * 1024 * 1024) {
            // Both %1 marks take the same number, so a pass adds one port and one volume. After
            // the loop, n is the number of pairs, and they are numbered from 0 to n - 1.
            command += QStringLiteral("  -p %1:80 -v /srv/data-%1:/data \\\n").arg(n++);
        }
        command += QStringLiteral("  nginx:1.25");
        clipboard()->setText(command);

        subject->click(QStringLiteral("paste_button"));
        // characterCount() includes the separator that ends the last block, which is not part of
        // the text, so 1 is taken off.
        QCOMPARE(input()->document()->characterCount() - 1, command.size());
        subject->click(QStringLiteral("convert_button"));

        QVERIFY(boxes->boxes().isEmpty());
        const QString compose = output()->toPlainText();
        QVERIFY(compose.startsWith(QStringLiteral("version: '3.8'\n\nname: nginx\n")));
        QVERIFY(compose.endsWith(QStringLiteral("      - /srv/data-%1:/data\n").arg(n - 1)));
        // A list item starts with a line feed, six spaces and a dash. With n ports and n volumes
        // there must be 2 * n of them, which shows that nothing in the middle was dropped.
        QCOMPARE(compose.count(QStringLiteral("\n      - ")), 2 * n);
        // The instructions are a fixed text with the compose file inside, so their length is that
        // of the instructions for an empty file plus the compose text. The 1 is again the
        // separator of the last block.
        QCOMPARE(instructions()->document()->characterCount(), instructions_for(QString()).size() + compose.size() + 1);
    }

    void successful_conversion_moves_neither_focus_nor_cursor()
    {
        // Without an active window QApplication::focusWidget() would be null and the focus check
        // below could not pass.
        subject->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(subject->window()));
        input()->setPlainText(worked_example);
        input()->setFocus();
        QTextCursor selection = input()->textCursor();
        // Setting 11 and then 15 with KeepAnchor selects the four characters "-d -" of the
        // command. Anchor and position differ, so the checks below notice a lost selection as well
        // as a moved cursor.
        selection.setPosition(11);
        selection.setPosition(15, QTextCursor::KeepAnchor);
        input()->setTextCursor(selection);

        // Called directly, since a click on the button could move the focus by itself and hide
        // what the conversion does to it.
        subject->converter().convert_to_compose();

        QCOMPARE(output()->toPlainText(), worked_example_compose);
        QVERIFY(boxes->boxes().isEmpty());
        QCOMPARE(QApplication::focusWidget(), input());
        QCOMPARE(input()->textCursor().anchor(), 11);
        QCOMPARE(input()->textCursor().position(), 15);
    }

    // ---- The two modes ----

    void all_options_checkbox()
    {
        QCheckBox* checkbox = all_options();
        QVERIFY(checkbox != nullptr);
        QCOMPARE(checkbox->text(), QStringLiteral("Всички опции"));
        QVERIFY(!checkbox->isChecked());
        QVERIFY(checkbox->toolTip().contains(QStringLiteral("променливите на средата")));

        // In the row of Paste and Convert, right of Convert.
        QWidget* window = subject->window();
        const QRect box = in_window(checkbox, window);
        const QRect convert = in_window(subject->button(QStringLiteral("convert_button")), window);
        QVERIFY(box.left() > convert.right());
        // One pixel of difference is allowed because the centres of controls with odd and even
        // heights round differently.
        QVERIFY(qAbs(box.center().y() - convert.center().y()) <= 1);
        const QImage image = window->grab().toImage();
        // The corner of the check box must show the window's background, so the control paints no
        // fill of its own there.
        QCOMPARE(QColor(image.pixel(box.topRight())), QColor(0xf0, 0xf0, 0xf0));

        // Before any conversion, checking it converts nothing; Convert reads it.
        input()->setPlainText(worked_example);
        // The results are still empty at this point, so a conversion started by the check box
        // itself would show in the lines below.
        QTest::mouseClick(checkbox, Qt::LeftButton);
        QVERIFY(checkbox->isChecked());
        QVERIFY(output()->toPlainText().isEmpty());
        QVERIFY(instructions()->toPlainText().isEmpty());
        QVERIFY(boxes->boxes().isEmpty());
    }

    // Two modes with three triggers each give six rows. The row names are formatted by addRow, so
    // a failure tells both the mode and the trigger.
    void convert_in_both_modes_data()
    {
        QTest::addColumn<bool>("all_options");
        QTest::addColumn<QString>("trigger");
        for (const bool all : {false, true}) {
            const char* mode = all ? "all options" : "default";
            QTest::addRow("%s, Convert button", mode) << all << QStringLiteral("button");
            QTest::addRow("%s, Ctrl+Return", mode) << all << QStringLiteral("Ctrl+Return");
            QTest::addRow("%s, Ctrl+Enter on the keypad", mode) << all << QStringLiteral("Ctrl+Enter");
        }
    }

    // The check box decides what Convert asks of the library; the keyboard converts as the
    // button does, and types nothing into the input.
    void convert_in_both_modes()
    {
        QFETCH(bool, all_options);
        QFETCH(QString, trigger);
        const QString command = QStringLiteral("docker run -e A=1 --name web nginx");
        activate_window();
        input()->setPlainText(command);
        // QFETCH declares a local variable with the name of the helper method and hides it, so the
        // method needs this->.
        this->all_options()->setChecked(all_options);
        input()->setFocus();

        if (trigger == QStringLiteral("button")) {
            subject->click(QStringLiteral("convert_button"));
        } else if (trigger == QStringLiteral("Ctrl+Return")) {
            QTest::keyClick(input(), Qt::Key_Return, Qt::ControlModifier);
        } else {
            // The keypad's Enter is a key of its own, Key_Enter with the keypad modifier, and not
            // Key_Return, so a shortcut for one does not cover the other.
            QTest::keyClick(input(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        }

        QVERIFY(boxes->boxes().isEmpty());
        const QString compose =
            QString::fromStdString(conversion::parse_docker_run(command.toStdString(), {.all_options = all_options}));
        QCOMPARE(output()->toPlainText(), compose);
        QCOMPARE(instructions()->toPlainText(), instructions_for(compose));
        if (!all_options) {
            // The command sets A=1, which the default mode leaves out. This keeps the two modes
            // apart even though the expected text comes from the library.
            QVERIFY(!compose.contains(QStringLiteral("environment")));
        }
        // Ctrl+Return must convert without also putting a line break into the field that has the
        // focus.
        QCOMPARE(input()->toPlainText(), command);
    }

    void ticking_the_box_converts_again_data()
    {
        QTest::addColumn<QString>("converted"); // what Convert was pressed on; null: never pressed
        QTest::addColumn<bool>("checked");      // the box's state at that conversion
        QTest::addColumn<QString>("ticked");    // the input when the box is clicked
        QTest::addColumn<QString>("answer");    // "converted", "error box" or "nothing"
        const QString command = QStringLiteral("docker run -d -e A=1 --name web -p 80:80 nginx");
        const QString edited = QStringLiteral("docker run -d -e B=2 -p 8080:80 httpd");
        const QString converted = QStringLiteral("converted");
        QTest::newRow("ticked after a conversion") << command << false << command << converted;
        QTest::newRow("unticked after a conversion") << command << true << command << converted;
        QTest::newRow("unticked after two commands: notices anew") << two_commands << true << two_commands << converted;
        QTest::newRow("ticked after the input was edited: the input as it stands")
            << command << false << edited << converted;
        QTest::newRow("ticked after the input was emptied")
            << command << false << QString() << QStringLiteral("error box");
        QTest::newRow("before any conversion") << QString() << false << command << QStringLiteral("nothing");
        QTest::newRow("after only a failed conversion")
            << QStringLiteral("docker run -d") << false << command << QStringLiteral("nothing");
    }

    // Once the window shows a converted file, the box changes it at once, as Convert would
    // with the box in its new state; a failure shows the error box and keeps the results.
    void ticking_the_box_converts_again()
    {
        QFETCH(QString, converted);
        QFETCH(bool, checked);
        QFETCH(QString, ticked);
        QFETCH(QString, answer);
        all_options()->setChecked(checked);
        if (!converted.isNull()) {
            convert(converted);
        }
        const qsizetype boxes_before = boxes->boxes().size();
        const QString output_before = raw_text(output());
        const QString instructions_before = raw_text(instructions());
        const QString notices_before = raw_text(notice_area());
        input()->setPlainText(ticked);

        QTest::mouseClick(all_options(), Qt::LeftButton);

        QCOMPARE(all_options()->isChecked(), !checked);
        QCOMPARE(raw_text(input()), ticked);
        const testing_support::LibraryAnswer expected =
            testing_support::library_answer(ticked.toStdString(), {.all_options = !checked});
        if (answer == QStringLiteral("converted")) {
            QVERIFY(expected.conversion);
            QCOMPARE(boxes->boxes().size(), boxes_before);
            const QString compose = QString::fromStdString(expected.conversion->compose);
            QCOMPARE(raw_text(output()), compose);
            QCOMPARE(raw_text(instructions()), instructions_for(compose));
            QCOMPARE(raw_text(notice_area()), notices_for(ticked, !checked));
            return;
        }
        if (answer == QStringLiteral("error box")) {
            QCOMPARE(boxes->boxes().size(), boxes_before + 1);
            const ModalBoxRecorder::Box& box = boxes->boxes().constLast();
            QCOMPARE(box.title, QStringLiteral("Грешка"));
            QCOMPARE(box.text, QString::fromStdString(expected.failure));
            QCOMPARE(box.icon, QMessageBox::Critical);
        } else {
            QCOMPARE(boxes->boxes().size(), boxes_before);
        }
        QCOMPARE(raw_text(output()), output_before);
        QCOMPARE(raw_text(instructions()), instructions_before);
        QCOMPARE(raw_text(notice_area()), notices_before);
    }

    void same_answer_as_the_library_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("all_options");
        const std::vector<testing_support::SameAnswerSample> samples = testing_support::same_answer_samples();
        // A file that could not be opened gives no samples and the loop would add no rows, so a
        // lower bound on their number is checked first.
        QVERIFY(samples.size() >= 10);
        for (const testing_support::SameAnswerSample& sample : samples) {
            const QByteArray text = QByteArray::fromStdString(sample.text);
            // A sample runs once in each mode, and its row carries the line where it starts in the
            // file, so a failing text can be found there.
            QTest::addRow("same_answer.txt:%d", sample.line) << text << false;
            QTest::addRow("same_answer.txt:%d, all options", sample.line) << text << true;
        }
    }

    // A text pasted into the window and converted gives what the library gives for the same
    // text, and so what the CLI gives (tests/cli runs the same table): no-break spaces and
    // U+2028 inside quoted values stay as they were typed, and the notice area shows the
    // library's notices, one to a line, or hides when there are none.
    void same_answer_as_the_library()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, all_options);
        // The window gets the text decoded from UTF-8, while the library is asked below with the
        // original bytes. The answers agree only if the trip through the clipboard and the field
        // changes nothing that matters.
        clipboard()->setText(QString::fromUtf8(text));
        subject->click(QStringLiteral("paste_button"));
        this->all_options()->setChecked(all_options);

        subject->click(QStringLiteral("convert_button"));

        const testing_support::LibraryAnswer expected =
            testing_support::library_answer(text.toStdString(), {.all_options = all_options});
        if (expected.conversion) {
            QVERIFY(boxes->boxes().isEmpty());
            // Compared through raw_text(), because toPlainText() would turn no-break spaces and
            // U+2028 into other characters and report a difference the window did not make.
            QCOMPARE(raw_text(output()), QString::fromStdString(expected.conversion->compose));
            QStringList notices;
            for (const std::string& notice : expected.conversion->notices) {
                notices.append(QString::fromStdString(notice));
            }
            QCOMPARE(raw_text(notice_area()), notices.join(QLatin1Char('\n')));
            QCOMPARE(notice_area()->isVisible(), !notices.isEmpty());
        } else {
            // A failure shows exactly one box with the library's own description. The window is
            // new in every row, so the output must still be empty and no earlier notice can be on
            // show.
            QCOMPARE(boxes->boxes().size(), 1);
            QCOMPARE(boxes->boxes().constFirst().text, QString::fromStdString(expected.failure));
            QVERIFY(output()->document()->isEmpty());
            QVERIFY(notice_area()->isHidden());
        }
    }

    // ---- Notices ----

    void notices_of_the_library_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("all_options");
        // True makes the test insist on a notice, so that an empty text on both sides cannot pass
        // for agreement. False demands nothing.
        QTest::addColumn<bool>("says_something"); // whether the library must have a notice for it
        QTest::newRow("one command") << QStringLiteral("docker run -d -p 80:80 nginx") << false << false;
        QTest::newRow("two commands") << two_commands << false << true;
        QTest::newRow("three commands among others, with white space around")
            << QStringLiteral(" \n docker network create shop\ndocker run -d nginx\ncd /srv && docker run redis\n"
                              "podman run alpine\n\t")
            << false << true;
        // The same text as the second row but in the other mode; whatever the library says about
        // it there, the window must say too.
        QTest::newRow("two commands, all options") << two_commands << true << false;
    }

    // Convert shows the library's notices for the text, one to a line, and hides the area
    // when there are none; the results stay the library's own.
    void notices_of_the_library()
    {
        QFETCH(QString, text);
        QFETCH(bool, all_options);
        QFETCH(bool, says_something);
        // Worked out by the library before the window is touched and in the same mode, so it is an
        // independent expectation for the area.
        const QString notices = notices_for(text, all_options);
        if (says_something) {
            QVERIFY(!notices.isEmpty());
        }
        input()->setPlainText(text);
        this->all_options()->setChecked(all_options);

        subject->click(QStringLiteral("convert_button"));

        QVERIFY(boxes->boxes().isEmpty());
        QCOMPARE(raw_text(notice_area()), notices);
        QCOMPARE(notice_area()->isVisible(), !notices.isEmpty());
        // Kept as the library's string, because the expected instructions are made from the same
        // text.
        const std::string compose = conversion::convert(text.toStdString(), {.all_options = all_options}).compose;
        QCOMPARE(raw_text(output()), QString::fromStdString(compose));
        QCOMPARE(raw_text(instructions()), QString::fromStdString(conversion::generate_instructions(compose)));
    }

    // The notice area shows only while the last conversion that succeeded had something to
    // say. Without it, the window stands exactly as before any conversion; a failed
    // conversion leaves the notices as they were, as it leaves the results.
    void notice_area_shows_only_with_something_to_say()
    {
        const QString nothing_to_say = QStringLiteral("docker run -d -p 80:80 nginx");
        // This command has options but no image, so converting it ends in an error box.
        const QString failing = QStringLiteral("docker run -d");
        QVERIFY(notice_area()->isHidden());
        // The reference for the whole test: the window before any conversion, with the notice area
        // hidden.
        const QList<QRect> before = geometry_of_the_rest();

        convert(nothing_to_say);
        settle();
        QVERIFY(notice_area()->isHidden());
        QCOMPARE(geometry_of_the_rest(), before);

        convert(two_commands);
        settle();
        const QString notices = notices_for(two_commands, false);
        QVERIFY(notice_area()->isVisible());
        QCOMPARE(raw_text(notice_area()), notices);
        // The area has to take its room from somewhere. Without this check the comparisons with
        // the first geometry would also pass if the snapshot never changed at all.
        QVERIFY(geometry_of_the_rest() != before);

        // First failure, with notices on show: they must survive it, since they still belong to
        // the results that are still displayed.
        convert(failing);
        settle();
        QCOMPARE(boxes->boxes().size(), 1);
        QVERIFY(notice_area()->isVisible());
        QCOMPARE(raw_text(notice_area()), notices);

        convert(nothing_to_say);
        settle();
        QVERIFY(notice_area()->isHidden());
        QCOMPARE(geometry_of_the_rest(), before);

        // Second failure, after a conversion without notices: the area must stay hidden. The
        // recorder counts over the whole test, so two boxes are expected by now.
        convert(failing);
        settle();
        QCOMPARE(boxes->boxes().size(), 2);
        QVERIFY(notice_area()->isHidden());
        QCOMPARE(geometry_of_the_rest(), before);
    }

    // Under the output field and as wide, 5 pixels apart, above the copy buttons; pale amber
    // with dark text, named for screen readers.
    void notice_area_stands_under_the_output()
    {
        convert(two_commands);
        settle();
        QWidget* window = subject->window();
        const QRect area = in_window(notice_area(), window);
        const QRect field = in_window(output(), window);
        const QRect copy = in_window(subject->button(QStringLiteral("copy_output_button")), window);
        // bottom() is the last row inside the rectangle, so the gap needs the - 1: a field ending
        // at row 99 and an area starting at row 105 are 5 pixels apart.
        QCOMPARE(area.top() - field.bottom() - 1, 5);
        QCOMPARE(area.left(), field.left());
        QCOMPARE(area.width(), field.width());
        // The two margins that meet here, 10 and 5, add up to 15 instead of the larger one
        // covering the smaller.
        QCOMPARE(copy.top() - area.bottom() - 1, 10 + 5);

        const QImage image = window->grab().toImage();
        const QRect viewport = in_window(notice_area()->viewport(), window);
        // Taken two pixels in from the bottom right corner of the viewport, to read the area's
        // fill rather than its frame or a letter.
        QCOMPARE(QColor(image.pixel(viewport.bottomRight() - QPoint(2, 2))), QColor(0xff, 0xf8, 0xe1));
        const QRgb text = notice_area()->palette().color(QPalette::Text).rgb();
        // qGray() runs from 0 for black to 255 for white, so a value below 0x60, or 96, means dark
        // text on the pale fill.
        QVERIFY(qGray(text) < 0x60);
        // The palette only says which colour is asked for; finding it in the grabbed image shows
        // that the text was really painted with it.
        QVERIFY(contains_colour(image, viewport, text));

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(notice_area());
        // This is the name that a screen reader gets from Qt's accessibility interface, which does
        // not depend on any visible label.
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Бележки"));
    }

    // The notices can be selected and copied by hand: Tab reaches the area from the output
    // field and leaves it for the copy button, the keyboard selects, and so does a double
    // click. A notice is shown as it stands, never read as markup.
    void notices_are_selectable()
    {
        activate_window();
        // The first notice holds tags and an entity. If the area read them as markup, they would
        // vanish from the text and the comparison below would fail.
        const QStringList notices = {QStringLiteral("Първа <b>бележка</b> &amp; <i>още</i>"),
                                     QStringLiteral("Втора бележка.")};
        show_notices(notices);
        QCOMPARE(raw_text(notice_area()), notices.join(QLatin1Char('\n')));
        QVERIFY(notice_area()->isReadOnly());

        output()->setFocus();
        QTest::keyClick(output(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), notice_area());
        // The cursor starts at the beginning of the text, so Shift+End selects the first notice up
        // to its end and leaves the second alone.
        QTest::keyClick(notice_area(), Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(notice_area()->textCursor().selectedText(), notices[0]);
        QTest::keyClick(notice_area(), Qt::Key_A, Qt::ControlModifier);
        // selectedText() puts U+2029 between blocks instead of a line feed, so the expected text
        // is joined with that character.
        QCOMPARE(notice_area()->textCursor().selectedText(), notices.join(QChar::ParagraphSeparator));
        QTest::keyClick(notice_area(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("copy_output_button"));

        // Blocks are numbered from 0, so 1 is the second notice. One step to the right puts the
        // cursor after its first letter, so the click lands inside the first word and not on the
        // edge of the line.
        QTextCursor second_line(notice_area()->document()->findBlockByNumber(1));
        second_line.movePosition(QTextCursor::Right);
        const QPoint on_first_word = notice_area()->cursorRect(second_line).center();
        // cursorRect() is in the coordinates of the viewport, and the viewport is also the widget
        // that receives the mouse, so the click is sent there and not to the area.
        QTest::mouseDClick(notice_area()->viewport(), Qt::LeftButton, {}, on_first_word);
        QCOMPARE(notice_area()->textCursor().selectedText(), QStringLiteral("Втора"));
        QVERIFY(boxes->boxes().isEmpty());
    }

    void more_than_five_notices_scroll_inside_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("700×850, as it opens") << 850;
    }

    // Up to five notices, the area grows by a line with each, all in view; more scroll
    // inside it, and neither the window nor anything else in it moves. (A short window may
    // leave the area fewer lines: compose_field_height.)
    void more_than_five_notices_scroll_inside()
    {
        QFETCH(int, height);
        QWidget* window = subject->window();
        resize_window(700, height);
        int five_lines = 0;
        // five_lines holds the height of the previous round, so each count must make the area
        // taller than the one before. After the loop it is the height with five notices.
        for (int count = 1; count <= 5; ++count) {
            show_notices(numbered_notices(count));
            QCOMPARE(notice_area()->verticalScrollBar()->maximum(), 0);
            QVERIFY2(notice_area()->height() > five_lines, qPrintable(QString::number(count)));
            five_lines = notice_area()->height();
        }
        // Taken with five notices on show, when the area has reached its full height; from here on
        // nothing else may move.
        const QList<QRect> rest = geometry_of_the_rest();

        for (const int count : {6, 12}) {
            show_notices(numbered_notices(count));
            QCOMPARE(window->size(), QSize(700, height));
            QCOMPARE(notice_area()->height(), five_lines);
            QCOMPARE(geometry_of_the_rest(), rest);
            // The scroll bar appears only once the event loop has run, so this check waits for it.
            QTRY_VERIFY(notice_area()->verticalScrollBar()->isVisible());
            // The scroll bar of a plain text field counts lines: with five in view, 6 notices
            // leave 1 to scroll and 12 leave 7.
            QCOMPARE(notice_area()->verticalScrollBar()->maximum(), count - 5);
        }
    }

    void notices_share_the_height_as_a_resize_would_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("700×600") << 600;
        QTest::newRow("700×700") << 700;
    }

    // The notice area takes its height from the fields as a resize does: showing it and
    // hiding it leave the fields as a resize to the same size would.
    void notices_share_the_height_as_a_resize_would()
    {
        QFETCH(int, height);
        const auto field_heights = [this] {
            return QList<int>{input()->height(), output()->height(), instructions()->height()};
        };
        resize_window(700, height);
        for (const int count : {12, 0}) {
            show_notices(numbered_notices(count));
            settle();
            const QList<int> shown = field_heights();
            resize_window(700, height + 1);
            resize_window(700, height);
            QCOMPARE(field_heights(), shown);
        }
    }

    // A notice wider than the area wraps at a word, and the area takes the lines it needs at
    // the window's width: fewer in a wider window, more in a narrower one.
    void long_notices_wrap()
    {
        // The length is measured in the area's own font, so the text is wide enough whatever font
        // the system provides. It ends at 800 pixels or a little over, which fits a window 1100
        // wide but not one 700 wide.
        const QFontMetricsF metrics(notice_area()->font());
        QString notice = QStringLiteral("Дълга");
        while (metrics.horizontalAdvance(notice) < 800) {
            notice += QStringLiteral(" бележка");
        }
        resize_window(1100, 850);
        show_notices({notice});
        const int one_line = notice_area()->height();
        QCOMPARE(notice_area()->document()->firstBlock().layout()->lineCount(), 1);

        resize_window(700, 850);
        // The new width rewraps the notice first and the area's height follows from the event
        // loop, so it must settle before the heights are compared.
        settle();
        const QTextLayout* layout = notice_area()->document()->firstBlock().layout();
        QCOMPARE(layout->lineCount(), 2);
        // textStart() is the index of the second line's first character. The one before it has to
        // be a space, which shows that the break fell between words.
        QCOMPARE(notice.at(layout->lineAt(1).textStart() - 1), QLatin1Char(' '));
        QVERIFY(notice_area()->height() > one_line);
        // The area has grown enough for both lines, so there is nothing to scroll.
        QCOMPARE(notice_area()->verticalScrollBar()->maximum(), 0);
    }

    // ---- Copy ----

    void copy_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("copied"); // null when nothing may be copied
        QTest::addColumn<QString>("message");

        const QString no_text = QStringLiteral("Няма текст за копиране.");
        const QString no_instructions = QStringLiteral("Няма инструкции за копиране.");
        const QString compose_copied = QStringLiteral("Docker Compose файлът е копиран в буферната памет.");
        const QString instructions_copied = QStringLiteral("Инструкциите са копирани в буферната памет.");
        // Index 0 is the button and index 1 the field that it copies from. Both pairs are used
        // below to keep the rows short.
        const QString compose[] = {QStringLiteral("copy_output_button"), QStringLiteral("output_text")};
        const QString steps[] = {QStringLiteral("copy_instructions_button"), QStringLiteral("instructions_text")};

        // QString() is null and not merely empty. The test tells by isNull() that a refusal is
        // expected, so an empty literal in this column would choose the wrong branch.
        QTest::newRow("compose before any conversion") << compose[0] << compose[1] << QString() << QString() << no_text;
        QTest::newRow("instructions before any conversion")
            << steps[0] << steps[1] << QString() << QString() << no_instructions;
        QTest::newRow("compose of only white space")
            << compose[0] << compose[1] << QStringLiteral(" \n\t\x1f\u3000\n") << QString() << no_text;
        QTest::newRow("instructions of only white space")
            << steps[0] << steps[1] << QStringLiteral("\n\n\u00a0\x1c") << QString() << no_instructions;
        QTest::newRow("compose is trimmed")
            << compose[0] << compose[1] << QStringLiteral("\n  services:\n  web: {}\n\n")
            << QStringLiteral("services:\n  web: {}") << compose_copied;
        QTest::newRow("instructions are trimmed")
            << steps[0] << steps[1] << QStringLiteral("\t1. Стъпка\n\n2. Стъпка ❤️ \n")
            << QStringLiteral("1. Стъпка\n\n2. Стъпка ❤️") << instructions_copied;
        // QString::trimmed() would keep these at the ends.
        QTest::newRow("separator controls at the ends")
            << compose[0] << compose[1] << QStringLiteral("\x1f\x1e text \x1d\x1c") << QStringLiteral("text")
            << compose_copied;
        // QPlainTextEdit::toPlainText() would turn the inner one into a plain space.
        QTest::newRow("non-breaking space inside is kept")
            << steps[0] << steps[1] << QStringLiteral("\u00a0a\u00a0b\u00a0") << QStringLiteral("a\u00a0b")
            << instructions_copied;
    }

    void copy()
    {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, content);
        QFETCH(QString, copied);
        QFETCH(QString, message);
        const QString earlier_clipboard = QStringLiteral("on the clipboard before");
        // Put there first so that a refused copy can be seen to leave the clipboard alone; on an
        // empty clipboard nothing would show it.
        clipboard()->setText(earlier_clipboard);
        subject->field(field)->insertPlainText(content);
        // Raw text, so that a change to a no-break space in the field would be noticed as well.
        const QString field_before = subject->field(field)->document()->toRawText();

        subject->click(button);

        QCOMPARE(boxes->boxes().size(), 1);
        const ModalBoxRecorder::Box& box = boxes->boxes().constFirst();
        QCOMPARE(box.text, message);
        QCOMPARE(box.parent, subject->window());
        // A refusal warns and keeps the old clipboard, a copy informs and replaces it. Title and
        // icon are fixed for each branch, and only the message comes from the row.
        if (copied.isNull()) {
            QCOMPARE(box.title, QStringLiteral("Грешка"));
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(clipboard()->text(), earlier_clipboard);
        } else {
            QCOMPARE(box.title, QStringLiteral("Копиране"));
            QCOMPARE(box.icon, QMessageBox::Information);
            QCOMPARE(clipboard()->text(), copied);
        }
        // The trimming applies to what is copied; the field itself keeps the white space at its
        // ends.
        QCOMPARE(subject->field(field)->document()->toRawText(), field_before);
    }

    // What is copied is what the field holds when the button is pressed, not the last
    // conversion's result; the final line feed of a conversion is never copied.
    void copy_takes_the_fields_current_text()
    {
        convert(worked_example);
        subject->click(QStringLiteral("copy_instructions_button"));
        // The instructions end in one line feed, which the trimming removes, so chopped(1) gives
        // the expected text.
        QCOMPARE(clipboard()->text(), instructions_for(worked_example_compose).chopped(1));

        // Replaces the conversion's result by hand. A button that had kept that result would copy
        // the old text instead of the typed one, whose outer spaces are also trimmed.
        output()->selectAll();
        QTest::keyClicks(output(), QStringLiteral("  services: typed  "));
        subject->click(QStringLiteral("copy_output_button"));
        QCOMPARE(clipboard()->text(), QStringLiteral("services: typed"));
        QCOMPARE(boxes->boxes().size(), 2);
    }

    // The copy buttons copy their own fields, whatever the notice area shows or has
    // selected.
    void copy_never_takes_a_notice()
    {
        convert(two_commands);
        // Makes sure that there is a notice that could be copied by mistake; without one the test
        // would show nothing.
        QVERIFY(!notice_area()->document()->isEmpty());
        // The whole notice is selected, so a copy that went by the current selection would take
        // it.
        notice_area()->selectAll();
        const QString compose = QString::fromStdString(conversion::convert(two_commands.toStdString()).compose);

        subject->click(QStringLiteral("copy_output_button"));
        QCOMPARE(clipboard()->text(), compose.chopped(1));
        subject->click(QStringLiteral("copy_instructions_button"));
        QCOMPARE(clipboard()->text(), instructions_for(compose).chopped(1));
        QCOMPARE(boxes->boxes().size(), 2);
    }

    // ---- Paste ----

    void paste_replaces_the_whole_input_data()
    {
        QTest::addColumn<QString>("clipboard_text");
        QTest::newRow("one line") << worked_example;
        QTest::newRow("several lines, white space kept")
            << QStringLiteral("  docker run \\\n    -p 80:80 \\\n    nginx\n\n");
        QTest::newRow("Cyrillic and emoji") << QStringLiteral("docker run -v /дом/❤️:/data alpine");
        // An empty text on the clipboard is still a text, so it replaces the input. A clipboard
        // that holds no text is a different case and has its own test below.
        QTest::newRow("empty text empties the field") << QStringLiteral("");
    }

    void paste_replaces_the_whole_input()
    {
        QFETCH(QString, clipboard_text);
        QTest::keyClicks(input(), QStringLiteral("typed before"));
        QTest::keyClick(input(), Qt::Key_Return);
        QTest::keyClicks(input(), QStringLiteral("second line"));
        QTextCursor middle = input()->textCursor();
        // Positions 3 to 8 select "ed be" in the first of two lines. A paste that went to the
        // selection would leave the rest of the old text around it.
        middle.setPosition(3);
        middle.setPosition(8, QTextCursor::KeepAnchor);
        input()->setTextCursor(middle);
        clipboard()->setText(clipboard_text);

        subject->click(QStringLiteral("paste_button"));

        QCOMPARE(input()->toPlainText(), clipboard_text);
        QVERIFY(boxes->boxes().isEmpty());
        // Pasting must not start a conversion, so both result fields are still empty.
        QVERIFY(output()->toPlainText().isEmpty());
        QVERIFY(instructions()->toPlainText().isEmpty());
    }

    void paste_without_text_keeps_the_input_data()
    {
        QTest::addColumn<bool>("image");
        QTest::newRow("only an image") << true;
        QTest::newRow("cleared clipboard") << false;
    }

    void paste_without_text_keeps_the_input()
    {
        QFETCH(bool, image);
        QTest::keyClicks(input(), worked_example);
        if (image) {
            auto* data = new QMimeData;
            data->setImageData(QImage(4, 4, QImage::Format_RGB32));
            // The clipboard takes ownership of the data, so it is not deleted here.
            clipboard()->setMimeData(data);
        } else {
            // Empties the clipboard altogether, so it offers no text, unlike one that holds an
            // empty string.
            clipboard()->clear();
        }

        subject->click(QStringLiteral("paste_button"));

        QCOMPARE(input()->toPlainText(), worked_example);
        QVERIFY(boxes->boxes().isEmpty());
    }

    // Paste is a single step of the field's undo history, so a paste over a typed command
    // loses nothing.
    void paste_can_be_undone()
    {
        // Typed rather than set, because setPlainText() would clear the undo history that this
        // test relies on.
        QTest::keyClicks(input(), worked_example);
        clipboard()->setText(QStringLiteral("docker run alpine"));
        subject->click(QStringLiteral("paste_button"));
        QCOMPARE(input()->toPlainText(), QStringLiteral("docker run alpine"));

        // A single undo has to bring back the whole command. If removing the old text and
        // inserting the new one were separate steps, the field would be left empty here.
        input()->undo();

        QCOMPARE(input()->toPlainText(), worked_example);
    }

    // ---- Keyboard and screen readers ----

    void fields_are_named_by_their_labels_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::newRow("input") << QStringLiteral("input_text") << QStringLiteral("Тук поставете Docker Run Командата:");
        QTest::newRow("output") << QStringLiteral("output_text") << QStringLiteral("Готовият Docker Compose Файл:");
        QTest::newRow("instructions") << QStringLiteral("instructions_text")
                                      << QStringLiteral("Инструкции за създаване:");
    }

    // A screen reader announces each field by the label above it.
    void fields_are_named_by_their_labels()
    {
        QFETCH(QString, field);
        QFETCH(QString, label);
        QPlainTextEdit* edit = subject->field(field);
        // The label has no object name to search for. It shares its parent with the field, so the
        // search stays among that parent's direct children and cannot meet a label further down.
        const auto* shown = edit->parentWidget()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(shown->text(), label);
        // The buddy link is what ties the label to its field for Qt, and the accessible name
        // checked below has to be the label's text.
        QCOMPARE(shown->buddy(), edit);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->text(QAccessible::Name), label);
    }

    // Tab leaves the input field in screen order instead of typing a tab, so the keyboard
    // reaches the buttons and the check box.
    void tab_reaches_the_checkbox()
    {
        activate_window();
        input()->setFocus();
        const QStringList expected = {QStringLiteral("paste_button"), QStringLiteral("convert_button"),
                                      QStringLiteral("all_options_checkbox")};
        for (const QString& name : expected) {
            // The key goes to whatever has the focus now, so each step starts where the last one
            // arrived, and a wrong stop shows at the first name that differs.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), name);
        }
        // If Tab had been typed into the field, the document would hold a character.
        QVERIFY(input()->document()->isEmpty());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(all_options());
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Всички опции"));

        // Space is the usual key for switching a check box, so the option can be changed without
        // the mouse.
        QTest::keyClick(all_options(), Qt::Key_Space);
        QVERIFY(all_options()->isChecked());
    }

    // ---- The window and its layout ----

    void window_title_size_and_position()
    {
        QWidget* window = subject->window();
        QCOMPARE(window->windowTitle(), QStringLiteral("Docker Run → Docker Compose Конвертор"));
        QCOMPARE(window->size(), QSize(700, 850));
        // Qt sets this attribute once a window has been moved, so its absence means that the
        // window leaves its place to the window system.
        QVERIFY(!window->testAttribute(Qt::WA_Moved));
        // A minimum below the opening size lets the window be made smaller in both directions, and
        // QWIDGETSIZE_MAX, Qt's default maximum, lets it grow freely.
        QVERIFY(window->minimumWidth() < 700);
        QVERIFY(window->minimumHeight() < 850);
        QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }

    // The six sections from top to bottom, with the margins of neighbours added up.
    void sections_stand_in_order_with_their_margins()
    {
        QWidget* window = subject->window();
        const auto* heading = window->findChild<QLabel*>(QStringLiteral("heading"));
        QVERIFY(heading != nullptr);
        // Finds the label that shares a parent with the field, as the labels have no names of
        // their own to look up.
        const auto label_of = [](const QPlainTextEdit* field) {
            return field->parentWidget()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        };
        const QRect head = in_window(heading, window);
        const QRect input_label = in_window(label_of(input()), window);
        const QRect input_field = in_window(input(), window);
        const QRect paste = in_window(subject->button(QStringLiteral("paste_button")), window);
        const QRect convert = in_window(subject->button(QStringLiteral("convert_button")), window);
        const QRect output_label = in_window(label_of(output()), window);
        const QRect output_field = in_window(output(), window);
        const QRect copy_output = in_window(subject->button(QStringLiteral("copy_output_button")), window);
        const QRect copy_instructions = in_window(subject->button(QStringLiteral("copy_instructions_button")), window);
        const QRect instructions_label = in_window(label_of(instructions()), window);
        const QRect instructions_field = in_window(instructions(), window);

        QCOMPARE(head.top(), 20);
        // The centre may be off by a pixel when the widths of the window and the heading are not
        // both odd or both even.
        QVERIFY(qAbs(head.center().x() - window->width() / 2) <= 1);
        QCOMPARE(input_label.top() - head.bottom() - 1, 10 + 10);
        // A label stands directly on its field: bottom() is still inside the label, so the field
        // starts in the very next row.
        QCOMPARE(input_field.top(), input_label.bottom() + 1);
        QCOMPARE(paste.top() - input_field.bottom() - 1, 10 + 5);
        QCOMPARE(convert.top(), paste.top());
        // The gap of 15 is made of two margins, 5 and 10. Written as a sum, a changed margin can
        // be matched to its part.
        QCOMPARE(output_label.top() - paste.bottom() - 1, 5 + 10);
        QCOMPARE(output_field.top(), output_label.bottom() + 1);
        QCOMPARE(copy_output.top() - output_field.bottom() - 1, 10 + 5);
        QCOMPARE(copy_instructions.top(), copy_output.top());
        QCOMPARE(instructions_label.top() - copy_output.bottom() - 1, 5 + 10);
        QCOMPARE(instructions_field.top(), instructions_label.bottom() + 1);
        // The lower edge depends on how the height was shared out, so only a distance of more than
        // about 10 pixels from the window's bottom is asked for.
        QVERIFY(instructions_field.bottom() < window->height() - 10);

        for (const QRect& label : {input_label, output_label, instructions_label}) {
            QCOMPARE(label.left(), 20);
        }
        for (const QRect& field : {input_field, output_field, instructions_field}) {
            QCOMPARE(field.left(), 20);
            // With 20 pixels free on the left and on the right, the opening width of 700 leaves
            // 660 for a field.
            QCOMPARE(field.width(), window->width() - 40);
        }
        // Buttons side by side from the left, 5 pixels on either side of each.
        QCOMPARE(paste.left(), 20 + 5);
        // The margin of 5 to the right of Paste and the one to the left of Convert add up to 10.
        QCOMPARE(convert.left() - paste.right() - 1, 5 + 5);
        QCOMPARE(copy_output.left(), 20 + 5);
        QCOMPARE(copy_instructions.left() - copy_output.right() - 1, 5 + 5);
    }

    void sections_follow_the_width_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wider") << 1100;
        QTest::newRow("narrower") << 640;
    }

    void sections_follow_the_width()
    {
        QFETCH(int, width);
        QWidget* window = subject->window();
        QPushButton* convert = subject->button(QStringLiteral("convert_button"));
        const auto* heading = window->findChild<QLabel*>(QStringLiteral("heading"));
        const QList<QPlainTextEdit*> fields = {input(), output(), instructions()};
        QList<QRect> fields_before;
        for (const QPlainTextEdit* field : fields) {
            // Recorded before the resize, because the test claims that only the widths follow the
            // window.
            fields_before.append(in_window(field, window));
        }
        const QRect convert_before = in_window(convert, window);

        window->resize(width, 850);
        // Waits for a field to reach its new width, which shows that the layout has done its work;
        // the height of 850 stays as it was.
        QTRY_COMPARE(input()->width(), width - 40);

        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QRect field = in_window(fields[i], window);
            QCOMPARE(field.left(), 20);
            QCOMPARE(field.width(), width - 40);
            // A change of width alone must not move a field up or down or change its height.
            QCOMPARE(field.top(), fields_before[i].top());
            QCOMPARE(field.height(), fields_before[i].height());
        }
        // The buttons keep both size and place: extra width goes to the fields, and the button row
        // stays at the left.
        QCOMPARE(in_window(convert, window), convert_before);
        QVERIFY(qAbs(in_window(heading, window).center().x() - width / 2) <= 1);
    }

    // A name ending in /label means the label beside the field named before the slash, since
    // labels have no object names.
    void fonts_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("bold");
        QTest::newRow("heading") << QStringLiteral("heading") << QStringLiteral("Arial") << 16 << true;
        QTest::newRow("input label") << QStringLiteral("input_text/label") << QStringLiteral("Arial") << 10 << false;
        QTest::newRow("instructions label")
            << QStringLiteral("instructions_text/label") << QStringLiteral("Arial") << 10 << false;
        QTest::newRow("input field") << QStringLiteral("input_text") << QStringLiteral("Consolas") << 10 << false;
        QTest::newRow("output field") << QStringLiteral("output_text") << QStringLiteral("Consolas") << 10 << false;
        QTest::newRow("instructions field")
            << QStringLiteral("instructions_text") << QStringLiteral("Consolas") << 10 << false;
        QTest::newRow("paste button") << QStringLiteral("paste_button") << QStringLiteral("Arial") << 10 << true;
        QTest::newRow("copy instructions button")
            << QStringLiteral("copy_instructions_button") << QStringLiteral("Arial") << 10 << true;
        QTest::newRow("all options check box")
            << QStringLiteral("all_options_checkbox") << QStringLiteral("Arial") << 10 << false;
        QTest::newRow("notice area") << QStringLiteral("notice_label") << QStringLiteral("Arial") << 10 << false;
    }

    // The requested fonts, and what the font matcher made of them where Arial or Consolas
    // is not installed: Arial's metric twin, and a monospace font.
    void fonts()
    {
        QFETCH(QString, widget);
        QFETCH(QString, family);
        QFETCH(int, points);
        QFETCH(bool, bold);
        const QWidget* found = nullptr;
        if (widget.endsWith(QStringLiteral("/label"))) {
            // section() keeps the part in front of the slash: input_text/label becomes input_text.
            const QPlainTextEdit* field = subject->field(widget.section(QLatin1Char('/'), 0, 0));
            found = field->parentWidget()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        } else {
            found = subject->window()->findChild<QWidget*>(widget);
        }
        QVERIFY(found != nullptr);

        // Where Arial is missing and its metric twin is installed, the window asks for the
        // twin by name.
        const QFont font = found->font();
        const QStringList installed = QFontDatabase::families();
        // The twin is expected only when Arial is absent and the twin is there. With neither
        // installed the window still asks for Arial, and that is what the other branch checks.
        if (family == QStringLiteral("Arial") && !installed.contains(family, Qt::CaseInsensitive) &&
            installed.contains(QStringLiteral("Liberation Sans"), Qt::CaseInsensitive)) {
            QCOMPARE(font.family(), QStringLiteral("Liberation Sans"));
        } else {
            QCOMPARE(font.family(), family);
        }
        QCOMPARE(font.pointSize(), points);
        QCOMPARE(font.bold(), bold);
        // QFont only says what was asked for; QFontInfo tells which font the system really uses,
        // so both are checked.
        const QFontInfo resolved(font);
        QCOMPARE(resolved.pointSize(), points);
        QCOMPARE(resolved.bold(), bold);
        if (family == QStringLiteral("Arial")) {
            QVERIFY2(resolved.family() == QStringLiteral("Arial") ||
                         resolved.family() == QStringLiteral("Liberation Sans"),
                     qPrintable(resolved.family()));
        } else {
            const QFontMetricsF metrics(font);
            // Narrow, wide, Cyrillic and blank characters must all advance as far as 0 does. This
            // proves a monospace font without naming it, as a substitute differs from system to
            // system.
            for (const QChar c : QStringLiteral("iW.mЖ ")) {
                QCOMPARE(metrics.horizontalAdvance(c), metrics.horizontalAdvance(QLatin1Char('0')));
            }
        }
    }

    void colours_on_screen_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QRgb>("colour");
        // The rows are named in the window's language, so a failure report names the button's
        // purpose and not just its object name.
        QTest::newRow("Поставяне") << QStringLiteral("paste_button") << qRgb(0x21, 0x96, 0xf3);
        QTest::newRow("Конвертирай") << QStringLiteral("convert_button") << qRgb(0x4c, 0xaf, 0x50);
        QTest::newRow("Копиране на Compose") << QStringLiteral("copy_output_button") << qRgb(0xff, 0x98, 0x00);
        QTest::newRow("Копиране на Инструкции") << QStringLiteral("copy_instructions_button") << qRgb(0x9c, 0x27, 0xb0);
    }

    // Each button is a flat fill of exactly its colour with white text; everything around
    // the fields is the window's background.
    void colours_on_screen()
    {
        QFETCH(QString, button);
        QFETCH(QRgb, colour);
        QWidget* window = subject->window();
        const QImage image = window->grab().toImage();
        const QRect area = in_window(subject->button(button), window);

        // A rounded corner or a border would let another colour show at one of these four pixels.
        for (const QPoint corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
            QCOMPARE(QColor(image.pixel(corner)), QColor(colour));
        }
        // Two rows below the top edge and across the full width, where a horizontal gradient or a
        // side border would show.
        for (int x = area.left(); x <= area.right(); ++x) {
            QCOMPARE(QColor(image.pixel(x, area.top() + 2)), QColor(colour));
        }
        QVERIFY(contains_colour(image, area, qRgb(0xff, 0xff, 0xff)));

        const QRgb background = qRgb(0xf0, 0xf0, 0xf0);
        // Three pixels to the left lies within the 5 pixel margin of the button, so it belongs to
        // the window and not to a neighbour.
        QCOMPARE(QColor(image.pixel(area.left() - 3, area.center().y())), QColor(background));
        QCOMPARE(QColor(image.pixel(5, 5)), QColor(background));
        QCOMPARE(QColor(image.pixel(window->width() - 5, window->height() - 5)), QColor(background));
    }

    void heading_and_fields_colours()
    {
        QWidget* window = subject->window();
        const QImage image = window->grab().toImage();
        const QRect heading = in_window(window->findChild<QLabel*>(QStringLiteral("heading")), window);
        QVERIFY(contains_colour(image, heading, qRgb(0x33, 0x33, 0x33)));
        // The heading's corner shows the window's colour, so the label paints no box behind its
        // text.
        QCOMPARE(QColor(image.pixel(heading.topLeft())), QColor(0xf0, 0xf0, 0xf0));

        // The fields keep the toolkit's own colours.
        const QRgb base = QApplication::palette().color(QPalette::Base).rgb();
        for (QPlainTextEdit* field : {input(), output(), instructions()}) {
            const QRect viewport = in_window(field->viewport(), window);
            // The fields of a new window are empty, so the centre of the viewport shows the plain
            // fill and no letter.
            QCOMPARE(QColor(image.pixel(viewport.center())), QColor(base));
        }
    }

    void field_sizes_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("lines");
        QTest::newRow("input") << QStringLiteral("input_text") << 6;
        QTest::newRow("output") << QStringLiteral("output_text") << 15;
        QTest::newRow("instructions") << QStringLiteral("instructions_text") << 6;
    }

    // A field shows its lines without scrolling and one more only by scrolling; at its
    // requested width, 70 characters fit on a line and a longer line wraps at a word
    // boundary.
    void field_sizes()
    {
        QFETCH(QString, field);
        QFETCH(int, lines);
        QPlainTextEdit* edit = subject->field(field);
        QWidget* window = subject->window();
        // The scroll bar shows even while the field is empty, so the width left for text does not
        // change when the text grows.
        QVERIFY(edit->verticalScrollBar()->isVisible());
        // The bar ends where the field's frame begins, so it stands inside the field at its right
        // edge.
        QCOMPARE(in_window(edit->verticalScrollBar(), window).right(),
                 in_window(edit, window).right() - edit->frameWidth());

        // Exactly the promised number of lines, without a line feed at the end, which would count
        // as one line more.
        edit->setPlainText(QStringLiteral("line\n").repeated(lines - 1) + QStringLiteral("line"));
        QTRY_COMPARE(edit->verticalScrollBar()->maximum(), 0);
        edit->appendPlainText(QStringLiteral("one more"));
        // The range is counted in lines, so a single line too many must give exactly 1. A larger
        // number would mean that the field was shorter than promised.
        QTRY_COMPARE(edit->verticalScrollBar()->maximum(), 1);

        // The layout keeps 20 pixels free on either side of the field, so 40 more than its
        // requested width gives the field just that width.
        window->resize(edit->sizeHint().width() + 40, 850);
        QTRY_COMPARE(edit->width(), edit->sizeHint().width());
        const QString half = QString(35, QLatin1Char('0'));
        // 35 zeros, a space and 34 zeros make 70 characters, which must stay on one line.
        edit->setPlainText(half + QLatin1Char(' ') + half.chopped(1));
        QCOMPARE(edit->document()->firstBlock().layout()->lineCount(), 1);
        // One zero more makes 71 characters, which no longer fit. The break falls at the space, so
        // the second line starts at index 36, after 35 zeros and the space.
        edit->setPlainText(half + QLatin1Char(' ') + half);
        const QTextLayout* layout = edit->document()->firstBlock().layout();
        QCOMPARE(layout->lineCount(), 2);
        QCOMPARE(layout->lineAt(1).textStart(), 36);
    }

    void everything_reachable_in_a_short_window_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("notices");
        for (const bool notices : {false, true}) {
            const char* shown = notices ? ", notices scrolling" : "";
            QTest::addRow("700×850, as it opens%s", shown) << 850 << notices;
            QTest::addRow("700×600, a laptop's screen less the panels%s", shown) << 600 << notices;
            // A height of 0 stands for the window's own minimum, which is not known until the
            // window exists; the test replaces it.
            QTest::addRow("the shortest it can be made%s", shown) << 0 << notices;
        }
    }

    // Every control in the window, whole and apart from the others, and every field
    // showing at least three lines; as it opens, the fields have all their lines. The same
    // holds with the notice area at its tallest.
    void everything_reachable_in_a_short_window()
    {
        QFETCH(int, height);
        QFETCH(bool, notices);
        QWidget* window = subject->window();
        if (notices) {
            show_notices(numbered_notices(12));
        }
        if (height == 0) {
            height = window->minimumHeight();
        }
        QVERIFY(window->minimumHeight() <= 600);
        resize_window(700, height);

        QList<QWidget*> controls;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget == notice_area() && !notices) {
                QVERIFY(widget->isHidden());
                continue;
            }
            if (qobject_cast<QLabel*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
                qobject_cast<QAbstractButton*>(widget)) {
                controls.append(widget);
            }
        }
        QCOMPARE(controls.size(), 1 + 3 + 3 + 4 + 1 + (notices ? 1 : 0));
        const QRect inside(QPoint(0, 0), window->size());
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const QRect area = in_window(controls[i], window);
            QVERIFY2(controls[i]->isVisible() && inside.contains(area), qPrintable(controls[i]->objectName()));
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                QVERIFY2(!area.intersects(in_window(controls[j], window)),
                         qPrintable(controls[i]->objectName() + QLatin1Char('/') + controls[j]->objectName()));
            }
        }
        for (QPlainTextEdit* field : {input(), output(), instructions()}) {
            QVERIFY2(shows_lines(field, 3), qPrintable(field->objectName()));
            if (height == 850) {
                QCOMPARE(field->height(), field->sizeHint().height());
            }
        }
        if (notices && height == 850) {
            QCOMPARE(notice_area()->height(), notice_area()->sizeHint().height());
        } else if (notices) {
            QVERIFY(notice_area()->height() >= notice_area()->minimumSizeHint().height());
        }
    }

    void input_and_instructions_give_up_lines_first_data()
    {
        // Of the height that the fields can give up, the part given back to the output field,
        // and then to the input and instructions fields.
        QTest::addColumn<double>("inner");
        QTest::addColumn<double>("outer");
        QTest::newRow("the shortest window: every field at three lines") << 0.0 << 0.0;
        QTest::newRow("the output grows back first") << 0.5 << 0.0;
        QTest::newRow("the output at all its lines") << 1.0 << 0.0;
        QTest::newRow("then input and instructions grow back") << 1.0 << 0.5;
        QTest::newRow("every field at all its lines") << 1.0 << 1.0;
    }

    void input_and_instructions_give_up_lines_first()
    {
        QFETCH(double, inner);
        QFETCH(double, outer);
        const auto range = [](const QPlainTextEdit* field) {
            return field->sizeHint().height() - field->minimumSizeHint().height();
        };
        const int outer_range = range(input()) + range(instructions());
        const int height =
            subject->window()->minimumHeight() + qRound(inner * range(output())) + qRound(outer * outer_range);

        resize_window(700, height);

        for (QPlainTextEdit* field : {output(), input(), instructions()}) {
            const double part = field == output() ? inner : outer;
            const int expected = field->minimumSizeHint().height() + qRound(part * range(field));
            QVERIFY2(
                qAbs(field->height() - expected) <= 1,
                qPrintable(
                    QStringLiteral("%1: %2, expected %3").arg(field->objectName()).arg(field->height()).arg(expected)));
        }
        QVERIFY(shows_lines(input(), 3));
    }

    void compose_field_height_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("notices");
        QTest::addColumn<int>("lines"); // that the output field shows at least
        for (const bool notices : {false, true}) {
            const char* shown = notices ? ", notices scrolling" : "";
            QTest::addRow("700×850, as it opens%s: every field whole", shown) << 850 << notices << 15;
            QTest::addRow("700×600, a laptop's screen less the panels%s", shown) << 600 << notices << 8;
        }
    }

    // The compose file is what the user came for: on a short screen the output field keeps
    // at least eight lines while the other two give up theirs; as the window opens, every
    // field has all its lines, with the notices at their tallest as well.
    void compose_field_height()
    {
        QFETCH(int, height);
        QFETCH(bool, notices);
        QFETCH(int, lines);
        if (notices) {
            show_notices(numbered_notices(12));
        }
        resize_window(700, height);

        QVERIFY2(shows_lines(output(), lines), qPrintable(QString::number(output()->height())));
        if (height == 850) {
            for (QPlainTextEdit* field : {input(), output(), instructions()}) {
                QCOMPARE(field->height(), field->sizeHint().height());
            }
        }
        // The notices give up lines, down to two that scroll, only once the compose file is
        // down to its eight.
        if (notices) {
            QVERIFY(notice_area()->height() >= notice_area()->minimumSizeHint().height());
            if (notice_area()->height() < notice_area()->sizeHint().height()) {
                QCOMPARE(output()->height(), qobject_cast<TextField*>(output())->height_for(8));
            }
        }
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the private slots as tests.
// The .moc file is included after it because a class with Q_OBJECT is defined in this .cpp and not
// in a header.
QTEST_MAIN(ConverterWindowTest)
#include "tst_converter_window.moc"
