/*
 * Prepares the application, then builds and shows the main window and runs the event loop.
 */
#include "app/Arranque.h"
#include "app/QUELVAApp.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    quelva::prepararAplicacion(app);
    quelva::QUELVAApp quelvaApp;
    quelvaApp.ventanaPrincipal()->show();
    app.exec();
    return 0;
}
