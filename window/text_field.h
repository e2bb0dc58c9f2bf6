#pragma once

#include <QPlainTextEdit>

// A multi-line plain-text field whose requested size is given in lines and characters of
// its own font, with the vertical scroll bar always shown and lines wrapped at word
// boundaries. It takes whatever width its layout offers; its height is never more than
// requested, and it gives up lines down to `fewest_lines` when the window is too short.
// Tab moves the focus on rather than typing a tab, so that the keyboard can leave it.
class TextField : public QPlainTextEdit
{
    Q_OBJECT

public:
    TextField(int lines, int columns, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The height that shows this many of its lines, at most all of them.
    int height_for(int shown_lines) const;

private:
    static constexpr int fewest_lines = 3;

    QSize size_for(int shown_lines) const;

    int lines;
    int columns;
};
