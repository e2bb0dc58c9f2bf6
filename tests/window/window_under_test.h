#pragma once

#include <QString>
#include <memory>

class DockerComposeConverter;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// A fresh top-level window with the converter on it, as the program's entry makes it, shown
// and exposed. The tests reach the widgets by their object names, as a user's tools would.
class WindowUnderTest
{
public:
    WindowUnderTest();
    ~WindowUnderTest();

    QWidget* window() const { return window_.get(); }
    DockerComposeConverter& converter() const { return *converter_; }

    QPlainTextEdit* field(const QString& name) const;
    QPushButton* button(const QString& name) const;
    void click(const QString& button_name) const;

private:
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<DockerComposeConverter> converter_;
};
