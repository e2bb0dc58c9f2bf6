// The clipboard actions against the real X11 clipboard, with xclip as the other program.
// Runs under its own Xvfb (see CMakeLists.txt). While xclip reads the selection, this
// process must keep answering X requests, so every wait spins the event loop.

#include "modal_box_recorder.h"
#include "window_under_test.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <optional>

namespace {

const QString xclip_program = QStringLiteral(XCLIP_PROGRAM);

} // namespace

class SystemClipboardTest : public QObject
{
    Q_OBJECT

private:
    // Runs xclip to its end while the event loop answers the selection requests it makes.
    static bool run_to_end(QProcess& xclip)
    {
        QSignalSpy finished(&xclip, &QProcess::finished);
        return xclip.waitForStarted() && finished.wait(30000) && xclip.exitStatus() == QProcess::NormalExit &&
               xclip.exitCode() == 0;
    }

    // Makes xclip the clipboard's owner, serving the text. xclip leaves a child behind to
    // serve it, which must not hold our pipes open.
    static bool put_on_clipboard(const QByteArray& data, const QString& target = QStringLiteral("UTF8_STRING"))
    {
        QProcess xclip;
        xclip.setStandardOutputFile(QProcess::nullDevice());
        xclip.setStandardErrorFile(QProcess::nullDevice());
        xclip.start(xclip_program, {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                    QStringLiteral("-target"), target, QStringLiteral("-i")});
        xclip.write(data);
        xclip.closeWriteChannel();
        return run_to_end(xclip);
    }

    static std::optional<QString> read_clipboard()
    {
        QProcess xclip;
        xclip.setStandardInputFile(QProcess::nullDevice());
        xclip.start(xclip_program, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
                                    QStringLiteral("-target"), QStringLiteral("UTF8_STRING")});
        if (!run_to_end(xclip)) {
            return std::nullopt;
        }
        return QString::fromUtf8(xclip.readAllStandardOutput());
    }

    std::unique_ptr<WindowUnderTest> subject;
    std::unique_ptr<ModalBoxRecorder> boxes;

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void init()
    {
        subject = std::make_unique<WindowUnderTest>();
        boxes = std::make_unique<ModalBoxRecorder>();
    }

    void cleanup()
    {
        boxes.reset();
        subject.reset();
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void paste_takes_text_from_another_program_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << QStringLiteral("docker run -p 80:80 nginx:1.25");
        QTest::newRow("several lines, Cyrillic, emoji, white space at the ends")
            << QStringLiteral("  docker run \\\n  -v /дом/❤️:/data \\\n  alpine\n\n");
    }

    void paste_takes_text_from_another_program()
    {
        QFETCH(QString, text);
        QTest::keyClicks(subject->field(QStringLiteral("input_text")), QStringLiteral("typed before"));

        QVERIFY(put_on_clipboard(text.toUtf8()));
        // Qt hears of the clipboard's new owner through the X server's events.
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), text);

        subject->click(QStringLiteral("paste_button"));

        QCOMPARE(subject->field(QStringLiteral("input_text"))->toPlainText(), text);
        QVERIFY(boxes->boxes().isEmpty());
    }

    // Another program offers only an image: Paste keeps what the user typed.
    void paste_without_text_keeps_the_input()
    {
        QPlainTextEdit* input = subject->field(QStringLiteral("input_text"));
        QTest::keyClicks(input, QStringLiteral("docker run nginx"));
        const QByteArray png_signature("\x89PNG\r\n\x1a\n", 8);
        QVERIFY(put_on_clipboard(png_signature, QStringLiteral("image/png")));
        QTRY_VERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/png")));

        subject->click(QStringLiteral("paste_button"));

        QCOMPARE(input->toPlainText(), QStringLiteral("docker run nginx"));
        QVERIFY(boxes->boxes().isEmpty());
    }

    void copy_is_read_back_by_another_program_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("copied");
        QTest::newRow("compose") << QStringLiteral("copy_output_button") << QStringLiteral("output_text")
                                 << QStringLiteral("\n  services:\n    web:\n      image: nginx\n\n")
                                 << QStringLiteral("services:\n    web:\n      image: nginx");
        QTest::newRow("instructions, Cyrillic and emoji")
            << QStringLiteral("copy_instructions_button") << QStringLiteral("instructions_text")
            << QStringLiteral("\x1f Стъпки\u00a0за ❤️ \n\u3000")
            << QStringLiteral("Стъпки\u00a0за ❤️");
    }

    void copy_is_read_back_by_another_program()
    {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, content);
        QFETCH(QString, copied);
        subject->field(field)->insertPlainText(content);

        subject->click(button);

        QCOMPARE(boxes->boxes().size(), 1);
        QCOMPARE(boxes->boxes().constFirst().icon, QMessageBox::Information);
        QCOMPARE(read_clipboard(), std::optional<QString>(copied));
    }
};

QTEST_MAIN(SystemClipboardTest)
#include "tst_system_clipboard.moc"
