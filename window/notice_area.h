#pragma once

#include <QPlainTextEdit>
#include <QStringList>

// The notices of the last conversion, one to a line, in a read-only field that the mouse and
// the keyboard can select from. It asks for the height of its lines as wrapped at its
// width, up to five; more scroll inside it. A short window may leave it as few as two. With
// nothing to say it is hidden, and the window is laid out as if it were not there.
class NoticeArea : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit NoticeArea(QWidget* parent);

    void set_notices(const QStringList& notices);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int most_lines = 5;
    static constexpr int fewest_lines = 2;

    QSize size_for(int shown_lines) const;
    void count_lines();

    int wrapped_lines = 0;
};
