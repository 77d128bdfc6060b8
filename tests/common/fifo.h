// FIFOs in tests of code that must never wait on one.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace ovtest {

// Makes a FIFO at path; false (with the test failed) when that is not possible.
bool MakeFifo(const std::string& path);

// Runs work (on the calling thread, so it may create widgets) while a watchdog
// waits up to deadline for it to end. When it is still running then, it is
// taken to be blocked on the FIFO at fifoPath: the watchdog opens the FIFO
// from both ends and drains it until work ends, so the test reports the fault
// instead of hanging. True when work ended in time.
bool EndsWithoutWaitingOnFifo(const std::string& fifoPath, const std::function<void()>& work,
                              std::chrono::milliseconds deadline = std::chrono::seconds(5));

}  // namespace ovtest
