#include "driver/stageStack.h"

#include <cstddef>

#include <pthread.h>

namespace CompilerDriver {
namespace {

constexpr std::size_t STAGE_STACK_SIZE = std::size_t(512) << 20;

struct StageCall {
    const std::function<int()>& stages;
    int status;
};

void* runStages(void* argument) {
    auto* call = static_cast<StageCall*>(argument);
    call->status = call->stages();
    return nullptr;
}

} // namespace

int runOnStageStack(const std::function<int()>& stages) {
    StageCall call{stages, 1};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return stages();
    }
    pthread_t thread;
    const bool started = pthread_attr_setstacksize(&attributes, STAGE_STACK_SIZE) == 0 &&
                         pthread_create(&thread, &attributes, runStages, &call) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        return stages();
    }
    pthread_join(thread, nullptr);
    return call.status;
}

} // namespace CompilerDriver
