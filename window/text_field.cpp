#include "text_field.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextOption>
#include <algorithm>
#include <cmath>

TextField::TextField(int lines_, int columns_, QWidget* parent)
    : QPlainTextEdit(parent), lines(lines_), columns(columns_)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WordWrap);
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

QSize TextField::sizeHint() const
{
    return size_for(lines);
}

// Narrower windows squeeze the field rather than cut it off; shorter ones leave it at
// least its fewest lines.
QSize TextField::minimumSizeHint() const
{
    return {QPlainTextEdit::minimumSizeHint().width(), size_for(std::min(lines, fewest_lines)).height()};
}

int TextField::height_for(int shown_lines) const
{
    return size_for(std::min(lines, shown_lines)).height();
}

// The text area must hold `columns` characters of the font's width of "0" (as CSS's ch
// unit) and `shown_lines` lines, inside the document margin on each side; around it come
// the frame and the scroll bar. The plain-text layout gives each line a whole number of
// pixels, and counts the last line as shown only with one pixel to spare below it.
QSize TextField::size_for(int shown_lines) const
{
    const QFontMetricsF metrics(font());
    const qreal margin = document()->documentMargin();
    const qreal text_width = columns * metrics.horizontalAdvance(QLatin1Char('0')) + 2 * margin;
    const qreal text_height = shown_lines * std::ceil(metrics.height()) + 2 * margin + 1;
    const int frame = 2 * frameWidth();
    return {static_cast<int>(std::ceil(text_width)) + frame + verticalScrollBar()->sizeHint().width(),
            static_cast<int>(std::ceil(text_height)) + frame};
}
