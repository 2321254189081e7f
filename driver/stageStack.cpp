/*
 * Runs a callable on a pthread with an enlarged stack and hands its status back to the caller. The
 * two threads share one mutex and one condition variable: run publishes a pointer to the work, and
 * serve executes it and clears the pointer, which tells run that the status is ready. The
 * destructor sets the stop flag and joins the thread.
 */
#include "driver/stageStack.h"

#include <cstddef>

namespace CompilerDriver {
namespace {

constexpr std::size_t STAGE_STACK_SIZE = std::size_t(512) << 20;

} // namespace

StageThread::StageThread() {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return;
    }
    started_ = pthread_attr_setstacksize(&attributes, STAGE_STACK_SIZE) == 0 &&
               pthread_create(&thread_, &attributes, serve, this) == 0;
    pthread_attr_destroy(&attributes);
}

StageThread::~StageThread() {
    if (!started_) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    pthread_join(thread_, nullptr);
}

int StageThread::run(const std::function<int()>& stages) {
    if (!started_) {
        return stages();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    work_ = &stages;
    changed_.notify_all();
    // Waiting releases the mutex, so serve can pick the work up. The callable is only borrowed
    // through work_, so run must not return before serve is done with it.
    changed_.wait(lock, [this] { return work_ == nullptr; });
    return status_;
}

// The thread's loop: wait for work, run it, hand back its status.
void* StageThread::serve(void* self) {
    auto* thread = static_cast<StageThread*>(self);
    std::unique_lock<std::mutex> lock(thread->mutex_);
    for (;;) {
        thread->changed_.wait(lock, [thread] { return thread->work_ || thread->stopping_; });
        if (thread->stopping_) {
            return nullptr;
        }
        lock.unlock();
        const int status = (*thread->work_)();
        lock.lock();
        thread->status_ = status;
        thread->work_ = nullptr;
        thread->changed_.notify_all();
    }
}

int runOnStageStack(const std::function<int()>& stages) {
    StageThread thread;
    return thread.run(stages);
}

} // namespace CompilerDriver
