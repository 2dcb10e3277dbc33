/*
 * Answers text queries on one worker thread, keeping a single slot for the next question. ask()
 * fills the slot and wakes run(), which empties it, queries through matchingLinks() on its own
 * connection and posts the answer to the receiver object. The mutex guards the slot, the stop flag
 * and the handle of the running connection, and the worker looks at the first two again after each
 * query to decide whether the answer still counts.
 */
#include "archive/TextSearch.h"

#include "archive/Patiently.h"
#include "store/Catalogue.h"
#include "store/Database.h"
#include "store/RawQuery.h"

#include <QMetaObject>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>

namespace filora {

namespace {

std::atomic<TextSearch::Hook> g_answeredHook{nullptr};

} // namespace

void TextSearch::setAnsweredHook(Hook hook)
{
    g_answeredHook.store(hook);
}

std::vector<qint32> TextSearch::matchingLinks(Database &db, const QString &match)
{
    if (match.isEmpty())
        return {};
    RawQuery found(db, sql::linksMatchingText);
    found.bind(0, match);
    std::vector<qint32> links;
    while (found.next())
        links.push_back(static_cast<qint32>(found.integer(0)));
    // FTS5 gives its rows in rowid order, the server in none; the order is what the asker relies on.
    if (!std::is_sorted(links.begin(), links.end()))
        std::sort(links.begin(), links.end());
    return links;
}

TextSearch::TextSearch(Database::Location database)
    : m_database(std::move(database))
{
    m_worker = std::thread([this] { run(); });
}

TextSearch::~TextSearch()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        m_waiting.reset();
        // The worker clears this handle under the same mutex before its connection can close, so
        // it is valid here whenever it is not null.
        if (m_running)
            sqlite3_interrupt(m_running);
    }
    m_asked.notify_all();
    // The receiver must outlive the worker, which posts to it; once it is destroyed after the
    // join, answers still queued on it are dropped.
    m_worker.join();
}

void TextSearch::ask(const QString &match, Answered answered)
{
    {
        const std::lock_guard lock(m_mutex);
        m_waiting = Question{match, std::move(answered)};
        // An interrupt that arrives before the statement has started does nothing; that query then
        // runs to its end and run() discards its result.
        if (m_running)
            sqlite3_interrupt(m_running);
    }
    m_asked.notify_all();
}

void TextSearch::run()
{
    std::optional<Database> db;
    std::exception_ptr unopened;
    try {
        db.emplace();
        db->open(m_database);
        db->setLockWait(workerLockWaitMilliseconds);
    } catch (...) {
        // Every question is answered with it.
        unopened = std::current_exception();
        // Left empty so that the loop skips the query; a connection that was constructed but not
        // opened would otherwise be used.
        db.reset();
    }
    // A server's statement is not interrupted: a later question waits for it.
    sqlite3 *const handle = db && db->engine() == Engine::SQLite ? sqliteHandleOf(*db) : nullptr;
    for (;;) {
        Question question;
        {
            std::unique_lock lock(m_mutex);
            m_asked.wait(lock, [&] { return m_stop || m_waiting; });
            if (m_stop)
                return;
            question = std::move(*m_waiting);
            m_waiting.reset();
            m_running = handle;
        }
        Answer answer;
        answer.failure = unopened;
        if (db) {
            try {
                answer.links = matchingLinks(*db, question.match);
            } catch (...) {
                answer.failure = std::current_exception();
            }
        }
        {
            const std::lock_guard lock(m_mutex);
            m_running = nullptr;
            // A later question, or the end, makes this answer one nobody waits for (perhaps an
            // interrupted one).
            if (m_stop || m_waiting)
                continue;
        }
        QMetaObject::invokeMethod(
            m_receiver.get(),
            [answered = std::move(question.answered), answer = std::move(answer)]() mutable {
                answered(std::move(answer));
            },
            Qt::QueuedConnection);
        if (const Hook hook = g_answeredHook.load())
            hook();
    }
}

} // namespace filora
