#pragma once

#include <atomic>

namespace filora {

// The cancel of one scan: asked for on any thread, seen by the worker, which waits on fd()
// beside the device's descriptor. Once cancelled it stays readable, so every later wait
// returns at once.
class CancelToken
{
public:
    CancelToken();
    ~CancelToken();
    CancelToken(const CancelToken &) = delete;
    CancelToken &operator=(const CancelToken &) = delete;

    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // -1 when the system gave no descriptor: a cancel then takes effect between two reads.
    int fd() const { return m_fd; }

private:
    std::atomic<bool> m_cancelled = false;
    int m_fd;
};

} // namespace filora
