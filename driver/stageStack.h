#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include <pthread.h>

namespace CompilerDriver {

// Every stage walks the tree recursively, and the parser accepts nesting
// thousands of levels deep; the stages run on a thread whose stack is large
// enough for such sources.
//
// The thread lives as long as this object and runs one piece of work after
// another, so a caller that compiles many sources starts it once. If it
// cannot be started, the work runs on the caller's stack instead.
class StageThread {
public:
    StageThread();
    ~StageThread();
    StageThread(const StageThread&) = delete;
    StageThread& operator=(const StageThread&) = delete;

    // Runs `stages` on the thread and returns what it returns.
    int run(const std::function<int()>& stages);

private:
    static void* serve(void* self);

    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<int()>* work_ = nullptr;
    int status_ = 0;
    bool stopping_ = false;
    bool started_ = false;
    pthread_t thread_{};
};

// One piece of work on a thread of its own.
int runOnStageStack(const std::function<int()>& stages);

} // namespace CompilerDriver
