// A named serial queue: tasks run one after the other, in the order given, on one thread of the
// queue's own, started with the first task. Delayed tasks run on the same thread after their delay.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class HXSerialQueue {
public:
    explicit HXSerialQueue(const QString &name);
    HXSerialQueue(const HXSerialQueue &) = delete;
    HXSerialQueue &operator=(const HXSerialQueue &) = delete;
    // Runs what is already queued (not delayed tasks still waiting), then stops the thread.
    ~HXSerialQueue();

    QString name() const;
    void async(std::function<void()> task);
    void asyncAfter(int milliseconds, std::function<void()> task);
    // Runs task on the queue and waits for it. Never from the queue's own thread, never on the
    // main thread for work that may wait on the network.
    void sync(std::function<void()> task);
    bool isCurrent() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
