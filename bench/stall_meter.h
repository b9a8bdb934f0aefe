// The longest stall of the interface thread's event loop while something runs,
// and a wait that keeps the loop turning.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>

// Milliseconds of processor time this thread has used.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The longest gap of a 1 ms timer while it runs: on the wall clock, and in the
// processor time the thread spent within it, which a busy machine's other
// processes cannot lengthen.
class StallMeter {
public:
    StallMeter()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.setTimerType(Qt::PreciseTimer);
    }
    void start()
    {
        wall_ = 0;
        cpu_ = 0;
        clock_.start();
        cpuMark_ = threadCpuMs();
        timer_.start(1);
    }
    void stop()
    {
        tick();
        timer_.stop();
    }
    qint64 wall() const { return wall_; }
    double cpu() const { return cpu_; }

private:
    void tick()
    {
        wall_ = std::max(wall_, clock_.restart());
        const double now = threadCpuMs();
        cpu_ = std::max(cpu_, now - cpuMark_);
        cpuMark_ = now;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 wall_ = 0;
    double cpu_ = 0;
    double cpuMark_ = 0;
};

// Turns the event loop until done or ms have passed; whether done.
inline bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}
