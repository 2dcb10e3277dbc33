#pragma once

#include <atomic>
#include <thread>

namespace filora::test {

// A relay on a free port of the loopback address to the test's PostgreSQL server on its own,
// which can cut a connection at the moment the server answers a COMMIT (the server has
// committed, and its client learns only that the connection is gone) or as soon as the client has
// sent one. Every connection after that is relayed as before.
class ConnectionCutter
{
public:
    explicit ConnectionCutter(int serverPort);
    ~ConnectionCutter();
    ConnectionCutter(const ConnectionCutter &) = delete;
    ConnectionCutter &operator=(const ConnectionCutter &) = delete;

    // 0 when no port could be had.
    int port() const { return m_port; }
    // The next answer of the server that completes a COMMIT is not passed on; its connection
    // is closed instead.
    void cutAtNextCommit() { m_cut.store(true); }
    // The next COMMIT a client sends is passed on to the server, and its connection closed at
    // once: the client learns only that the connection is gone, whatever the server goes on to do.
    void cutAfterNextCommitSent() { m_cutSent.store(true); }

private:
    void relay();

    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    // Written to end the relay.
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_cut{false};
    std::atomic<bool> m_cutSent{false};
    std::thread m_thread;
};

} // namespace filora::test
