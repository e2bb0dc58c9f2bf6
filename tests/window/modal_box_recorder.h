#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

// Records every modal message box that opens while it lives, then presses its OK button, so
// that an action that shows a box runs to its end inside a test. Create it before the click
// that opens the box: the box's own event loop runs the recorder's timer.
class ModalBoxRecorder : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QWidget* parent;
    };

    ModalBoxRecorder();

    const QList<Box>& boxes() const { return recorded; }

private:
    void poll();

    QTimer timer;
    QPointer<QMessageBox> last_box;
    QList<Box> recorded;
};
