/*
 * Relays TCP connections between loopback clients and a server on a loopback port, and can break
 * one of them around a COMMIT. The constructor opens a listener and a wake pipe and starts one
 * thread, which accepts clients, pairs each with its own server connection and copies bytes both
 * ways. Two one-shot flags choose the break: m_cutSent after the client's COMMIT has been
 * forwarded, m_cut when the server's confirmation arrives, before the client gets it. The
 * destructor ends the thread through the pipe.
 */
#include "support/ConnectionCutter.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace filora::test {

namespace {

// The server's CommandComplete message of a COMMIT: its tag, length and "COMMIT"; and the
// client's Query message of one.
const QByteArray commitCompleted("C\0\0\0\x0b" "COMMIT\0", 12);
// The length 0x0b is 11: four length bytes plus the seven of "COMMIT\0"; the tag makes 12. The
// size is passed because the data holds zero bytes, and the literal is split so that the C is not
// read as another hex digit of \x0b.
const QByteArray commitSent("Q\0\0\0\x0b" "COMMIT\0", 12);

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// Writes all of it; false when the other side is gone.
bool sendAll(int socket, const char *data, ssize_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the process.
        const ssize_t sent = ::send(socket, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

} // namespace

ConnectionCutter::ConnectionCutter(int serverPort)
    : m_serverPort(serverPort)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0
        || ::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread(&ConnectionCutter::relay, this);
}

ConnectionCutter::~ConnectionCutter()
{
    if (m_thread.joinable()) {
        const char stop = 0;
        // The byte makes poll return in relay(); joining first keeps the descriptors open while
        // the thread still uses them.
        if (::write(m_wake[1], &stop, 1) == 1)
            m_thread.join();
        else
            m_thread.detach();
    }
    for (const int descriptor : {m_listener, m_wake[0], m_wake[1]}) {
        if (descriptor >= 0)
            ::close(descriptor);
    }
}

void ConnectionCutter::relay()
{
    // Each relayed connection: the client's socket and the server's.
    std::vector<std::pair<int, int>> connections;
    const auto close = [&](std::size_t i) {
        ::close(connections[i].first);
        ::close(connections[i].second);
        connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
    };
    char buffer[65536];
    for (;;) {
        std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const auto &[client, server] : connections) {
            watched.push_back({client, POLLIN, 0});
            watched.push_back({server, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0)
            continue;
        // Checked before any relaying, so a stop request wins over pending data.
        if (watched[0].revents)
            break;
        if (watched[1].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in address = loopback(m_serverPort);
            if (client >= 0 && server >= 0
                && ::connect(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
                connections.emplace_back(client, server);
            } else {
                ::close(client);
                ::close(server);
            }
        }
        // Backwards, so that closing one leaves the places of those before it.
        for (std::size_t i = (watched.size() - 2) / 2; i-- > 0;) {
            const pollfd &fromClient = watched[2 + 2 * i];
            const pollfd &fromServer = watched[3 + 2 * i];
            bool open = true;
            if (fromClient.revents) {
                const ssize_t got = ::recv(fromClient.fd, buffer, sizeof buffer, 0);
                // The order matters: the COMMIT reaches the server before the cut, and the flag is
                // cleared only once a COMMIT is seen.
                open = got > 0 && sendAll(connections[i].second, buffer, got)
                    && !(QByteArray::fromRawData(buffer, static_cast<qsizetype>(got)).contains(commitSent)
                         && m_cutSent.exchange(false));
            }
            if (open && fromServer.revents) {
                const ssize_t got = ::recv(fromServer.fd, buffer, sizeof buffer, 0);
                const bool cut = got > 0 && QByteArray::fromRawData(buffer, static_cast<qsizetype>(got)).contains(commitCompleted)
                    && m_cut.exchange(false);
                open = got > 0 && !cut && sendAll(connections[i].first, buffer, got);
            }
            if (!open)
                close(i);
        }
    }
    while (!connections.empty())
        close(connections.size() - 1);
}

} // namespace filora::test
