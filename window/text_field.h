#pragma once

#include <QPlainTextEdit>

// A multi-line plain-text field whose requested size is given in lines and characters of
// its own font, with the vertical scroll bar always shown and lines wrapped at word
// boundaries. It keeps its requested height and takes whatever width its layout offers.
class TextField : public QPlainTextEdit
{
    Q_OBJECT

public:
    TextField(int lines, int columns, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int lines;
    int columns;
};
