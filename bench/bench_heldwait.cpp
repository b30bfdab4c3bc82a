// A save of an order while another program holds the order table, as the
// order window ran it before and as it runs it now:
//
//   direct        the save alone: each of its steps waits on the lock inside
//                 SQLite, and the window's thread turns no event meanwhile;
//   waited        the wait under its dialog first (tried every tenth of a
//                 second, events turned between tries), then the save;
//   idle          reference: the event loop doing nothing for the same time.
//
//   bench_heldwait [hold seconds]
//
// Prints, for each, the longest stretch in which the GUI thread turned no
// event (so no window could paint), whether the order was saved, and the
// stretch's ratio to the idle loop's. Goal: the waited save never goes more
// than a few tenths of a second without turning events.
#include "benchsupport.h"
#include "data/tables.h"
#include "platform/core/recordstore.h"
#include "platform/gui/heldwait.h"
#include "production/orderstore.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <thread>

using namespace kv;

namespace {

// Another program's hold on a file for `ms`, from its own thread.
std::thread holdFor(const QString &path, int ms)
{
    const QByteArray file = QFile::encodeName(path);
    sqlite3 *db = nullptr;
    sqlite3_open(file.constData(), &db);
    sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    return std::thread([db, ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
}

struct Run {
    qint64 longestMs = 0;
    qint64 totalMs = 0;
};

// Runs `work` from the event loop and measures the longest gap between two
// turns of a timer that asks for one every 10 ms.
Run measure(const std::function<void()> &work)
{
    QEventLoop loop;
    QElapsedTimer total, sinceTurn;
    Run run;
    QTimer turn;
    turn.setInterval(10);
    QObject::connect(&turn, &QTimer::timeout, &loop, [&] {
        run.longestMs = qMax(run.longestMs, sinceTurn.restart());
    });
    QTimer::singleShot(0, &loop, [&] {
        work();
        run.longestMs = qMax(run.longestMs, sinceTurn.elapsed());
        loop.quit();
    });
    total.start();
    sinceTurn.start();
    turn.start();
    loop.exec();
    run.totalMs = total.elapsed();
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int holdMs = (app.arguments().size() > 1 ? qMax(1, app.arguments()[1].toInt()) : 8) * 1000;
    QTemporaryDir here;
    if (!kvbench::useSampleFolder(here))
        return 1;
    const QString linesPath = paths::resolveDatabase(tables::productionLineTable());
    std::shared_ptr<RecordTable> lines = RecordTable::open(linesPath);
    std::shared_ptr<RecordTable> settings = RecordTable::open(paths::resolveDatabase(tables::settingsRecord()));
    int order = 0;
    const auto save = [&] {
        const QString serial = QStringLiteral("BENCH-%1").arg(++order);
        const QVector<production::FieldTexts> records{{{tables::linefield::serial, serial}},
                                                      {{tables::linefield::serial, serial}}};
        return production::saveOrder(lines.get(), settings.get(), records, QStringLiteral("%1").arg(order));
    };
    // The first save makes the serial index, which is not what is measured.
    save();

    bool saved = false;
    std::thread holder = holdFor(linesPath, holdMs);
    const Run direct = measure([&] { saved = save(); });
    holder.join();
    const bool directSaved = saved;

    holder = holdFor(linesPath, holdMs);
    const Run waited = measure([&] {
        saved = waitWhileHeld({lines.get(), settings.get()}, nullptr) == RecordTable::WriteFault::None && save();
    });
    holder.join();
    const bool waitedSaved = saved;

    const Run idle = measure([&] {
        QEventLoop pause;
        QTimer::singleShot(holdMs, &pause, &QEventLoop::quit);
        pause.exec();
    });

    const double reference = double(qMax<qint64>(1, idle.longestMs));
    std::printf("hold of %d s on the order table\n", holdMs / 1000);
    std::printf("%-8s longest without events %6lld ms  total %6lld ms  %-9s  %7.1fx idle\n", "direct",
                direct.longestMs, direct.totalMs, directSaved ? "saved" : "not saved", direct.longestMs / reference);
    std::printf("%-8s longest without events %6lld ms  total %6lld ms  %-9s  %7.1fx idle\n", "waited",
                waited.longestMs, waited.totalMs, waitedSaved ? "saved" : "not saved", waited.longestMs / reference);
    std::printf("%-8s longest without events %6lld ms  total %6lld ms\n", "idle", idle.longestMs, idle.totalMs);
    return 0;
}
