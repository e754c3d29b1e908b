// The GUI thread and a host thread of a benchmark run: the doors the rows
// take to the application's thread, and the run itself on a host thread.
#include "host_paths.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <thread>

namespace host_paths {

void OnGuiThread(const std::function<void()>& work)
{
    QMetaObject::invokeMethod(qApp, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

void RunOnAHostThread(QCoreApplication& app, benchmark::BenchmarkReporter* reporter)
{
    std::thread host([&] {
        benchmark::RunSpecifiedBenchmarks(reporter);
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    host.join();
}

}  // namespace host_paths
