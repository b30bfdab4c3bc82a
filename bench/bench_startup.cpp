// Time from program start to the login window shown, on a fresh data folder:
// application set-up, the data-folder check, building the login window with
// its two tables, and the first paint. Repeated to show the spread.
#include "app/loginwindow.h"
#include "app/startup.h"
#include "benchsupport.h"
#include "platform/paths.h"
#include "platform/recordstore.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QElapsedTimer total;
    total.start();
    QApplication app(argc, argv);
    const qint64 appReady = total.nsecsElapsed();

    QTemporaryDir dir;
    if (!kvbench::useSampleFolder(dir))
        return 1;

    std::vector<double> ms;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        if (!kv::dataFolderProblem().isEmpty())
            return 1;
        auto *login = new kv::LoginWindow;
        login->show();
        login->repaint();
        QCoreApplication::processEvents();
        ms.push_back(t.nsecsElapsed() / 1e6);
        delete login;
        kv::db::closeAll();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("QApplication set-up:              %8.2f ms\n", appReady / 1e6);
    std::printf("data check to login window shown: %8.2f ms min, %8.2f ms median, %8.2f ms max (20 runs)\n",
                ms.front(), ms[ms.size() / 2], ms.back());
    return 0;
}
