#include "scanner/CancelToken.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace filora {

CancelToken::CancelToken()
    : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

CancelToken::~CancelToken()
{
    if (m_fd >= 0)
        close(m_fd);
}

void CancelToken::cancel()
{
    m_cancelled = true;
    // Only a counter overflow can fail, and then the worker is awake already.
    if (m_fd >= 0)
        eventfd_write(m_fd, 1);
}

} // namespace filora
