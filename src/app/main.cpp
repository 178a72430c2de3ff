// Tarvex tool: start order, message loop, and the restart that the language
// switch asks for once this instance has let go of its windows and ports.

#include "platform/Services.h"
#include "application/ToolApplication.h"
#include "widgets/untControls.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    QtServices services;
    ToolApplication application(services, QCoreApplication::applicationDirPath());
    application.CreateForms();
    application.Run();
    const int result = app.exec();
    if (!application.Finish())
        qWarning("The program could not be started again");
    return result;
}
