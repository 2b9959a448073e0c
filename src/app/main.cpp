#include "app/frmMain.h"
#include "core/AppContext.h"
#include "core/EventLoopWaiter.h"
#include "core/SystemClock.h"
#include "panel/SerialBytePort.h"
#include "ui/AppIcon.h"
#include "ui/QtMessageBoxes.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(AppIcon::make());

    SystemClock clock;
    EventLoopWaiter waiter;
    QtMessageBoxes messageBoxes;
    const AppPaths paths = AppPaths::fromApplication();
    const AppContext context{paths, clock, waiter, messageBoxes};

    frmMain main(context, [folder = paths.programFolder()] {
        return std::make_unique<SerialBytePort>(folder);
    });
    messageBoxes.setParent(&main);
    main.load();
    main.show();
    return app.exec();
}
