#include "platform/Cancellation.h"

#include "platform/ProcessRunner.h"
#include "platform/Queues.h"

namespace platform {

void Cancellation::cancel()
{
    // Set first: a child started after this sees it and is refused.
    cancelled_ = true;
    stopChildProcesses(*this);
}

bool Cancellation::cancelled() const
{
    return cancelled_.load(std::memory_order_relaxed) || quitting();
}

}  // namespace platform
