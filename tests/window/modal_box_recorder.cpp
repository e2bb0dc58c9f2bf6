/*
 * Polls for an open modal message box every 10 milliseconds, notes what it shows and closes it.
 */
#include "modal_box_recorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

ModalBoxRecorder::ModalBoxRecorder()
{
    connect(&timer, &QTimer::timeout, this, &ModalBoxRecorder::poll);
    timer.start(10);
}

void ModalBoxRecorder::poll()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible() || box == last_box) {
        return;
    }
    // Set before the click, so that a later poll that still finds this box does not record it
    // again.
    last_box = box;
    recorded.append({box->windowTitle(), box->text(), box->icon(), box->parentWidget()});
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    if (ok != nullptr) {
        QTest::mouseClick(ok, Qt::LeftButton);
    } else {
        box->reject();
    }
}
