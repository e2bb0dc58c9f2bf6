#include "notice_area.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextBlock>
#include <QTextOption>
#include <algorithm>
#include <cmath>

NoticeArea::NoticeArea(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
    // Lines break between words, and a word wider than the area (a long path) breaks
    // anywhere, so nothing ever needs a horizontal scroll bar.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    setHidden(true);
}

void NoticeArea::set_notices(const QStringList& notices)
{
    setPlainText(notices.join(QLatin1Char('\n')));
    setHidden(notices.isEmpty());
    count_lines();
}

// As many lines as the notices take, up to five, inside the document margin and the frame.
// Each line gets the font's line spacing in whole pixels, and the plain-text layout counts
// the last line as shown only with one pixel to spare below it.
QSize NoticeArea::sizeHint() const
{
    return size_for(std::clamp(wrapped_lines, 1, most_lines));
}

QSize NoticeArea::minimumSizeHint() const
{
    return size_for(std::clamp(wrapped_lines, 1, fewest_lines));
}

QSize NoticeArea::size_for(int shown_lines) const
{
    const QFontMetricsF metrics(font());
    const qreal text_height = shown_lines * std::ceil(metrics.lineSpacing()) + 2 * document()->documentMargin() + 1;
    return {QPlainTextEdit::minimumSizeHint().width(), static_cast<int>(std::ceil(text_height)) + 2 * frameWidth()};
}

// A new width can wrap the notices into more lines or fewer.
void NoticeArea::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    count_lines();
}

// Lays out every line at the current width and asks the layout for a new height when their
// number changed.
void NoticeArea::count_lines()
{
    const auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        layout->ensureBlockLayout(block);
    }
    const int lines = document()->lineCount();
    if (lines != wrapped_lines) {
        wrapped_lines = lines;
        updateGeometry();
    }
}
