/*
 * Turns a failed setup or lookup into an abort through qFatal, so tests can use the returned
 * pointers without a null check.
 */
#include "window_under_test.h"

#include "docker_compose_converter.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

WindowUnderTest::WindowUnderTest()
    : window_(std::make_unique<QWidget>()), converter_(std::make_unique<DockerComposeConverter>(window_.get()))
{
    window_->show();
    // Spins the event loop until the window is on screen, or returns false on timeout.
    if (!QTest::qWaitForWindowExposed(window_.get())) {
        qFatal("the converter window was never exposed");
    }
}

// The converter goes first: it holds the window, not the other way round.
WindowUnderTest::~WindowUnderTest()
{
    converter_.reset();
    window_.reset();
}

QPlainTextEdit* WindowUnderTest::field(const QString& name) const
{
    // The search is recursive, so it reaches fields nested in section panels; a widget of another
    // type with this name counts as missing.
    auto* found = window_->findChild<QPlainTextEdit*>(name);
    if (found == nullptr) {
        qFatal("no text field named %s", qPrintable(name));
    }
    return found;
}

QPushButton* WindowUnderTest::button(const QString& name) const
{
    auto* found = window_->findChild<QPushButton*>(name);
    if (found == nullptr) {
        qFatal("no button named %s", qPrintable(name));
    }
    return found;
}

void WindowUnderTest::click(const QString& button_name) const
{
    // Presses and releases at the button's centre. Directly connected slots run before this
    // returns, so a modal box they open holds the call until it closes.
    QTest::mouseClick(button(button_name), Qt::LeftButton);
}
