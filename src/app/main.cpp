#include "AppContext.h"
#include "AppIcon.h"
#include "EventLoopWaiter.h"
#include "QtMessageBoxes.h"
#include "SerialBytePort.h"
#include "SystemClock.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(AppIcon::make());

    SystemClock clock;
    EventLoopWaiter waiter;
    QtMessageBoxes messageBoxes;
    const AppPaths paths = AppPaths::fromApplication();
    const AppContext context{paths, clock, waiter, messageBoxes, [folder = paths.programFolder()] {
                                 return std::make_unique<SerialBytePort>(folder);
                             }};

    frmMain main(context);
    messageBoxes.setParent(&main);
    main.load();
    main.show();
    return app.exec();
}
