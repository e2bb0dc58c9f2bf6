// The floor for start-up time and memory: the smallest program of the converter's shape.
// One 700x850 window with a label, three plain-text fields and four buttons in a column,
// default fonts and colours, and nothing else.

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QLabel(QStringLiteral("Run → Docker Compose"), &window));
    column->addWidget(new QPlainTextEdit(&window));
    column->addWidget(new QPushButton(QStringLiteral("Поставяне"), &window));
    column->addWidget(new QPushButton(QStringLiteral("Конвертирай"), &window));
    column->addWidget(new QPlainTextEdit(&window));
    column->addWidget(new QPushButton(QStringLiteral("Копиране на Compose"), &window));
    column->addWidget(new QPushButton(QStringLiteral("Копиране на Инструкции"), &window));
    column->addWidget(new QPlainTextEdit(&window));
    window.resize(700, 850);
    window.show();

    return QApplication::exec();
}
