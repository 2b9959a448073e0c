#include "AppContext.h"
#include "EventLoopWaiter.h"
#include "QtMessageBoxes.h"
#include "SystemClock.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    SystemClock clock;
    EventLoopWaiter waiter;
    QtMessageBoxes messageBoxes;
    const AppContext context{AppPaths::fromApplication(), clock, waiter, messageBoxes, {}};

    frmMain main(context);
    messageBoxes.setParent(&main);
    main.load();
    main.show();
    return app.exec();
}
