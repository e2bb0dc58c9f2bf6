/*
 * Shows the converter's window and runs Qt's event loop.
 */
#include "docker_compose_converter.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);

    QWidget window;
    // Declared after `window`, so it is destroyed first.
    DockerComposeConverter converter(&window);
    window.show();

    return QApplication::exec();
}
