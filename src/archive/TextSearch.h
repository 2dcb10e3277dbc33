#pragma once

#include "store/Database.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct sqlite3;

namespace filora {

// Looks up the documents whose text matches words on a worker thread with its own connection to
// the archive's database, so that the thread that asks never waits on the text index. Only the
// latest question is answered: one asked while another waits takes its place, one asked while
// another runs interrupts it, and no answer to an earlier question is ever given. Answers come on
// the thread that made it, through its event loop.
class TextSearch
{
public:
    // The links of the documents matching a query of textMatchQuery, in link order; none for an
    // empty one.
    // Throws Failure when the engine fails.
    static std::vector<qint32> matchingLinks(Database &db, const QString &match);

    // The links of the matching documents in link order, or what the engine failed with.
    struct Answer
    {
        std::vector<qint32> links;
        std::exception_ptr failure;
    };
    using Answered = std::function<void(Answer)>;
    // Called on the worker once it has handed an answer to the asking thread's event loop. For tests.
    using Hook = void (*)();
    static void setAnsweredHook(Hook hook);

    explicit TextSearch(Database::Location database);
    // Interrupts the running question and ends the worker; nothing more is answered.
    ~TextSearch();
    TextSearch(const TextSearch &) = delete;
    TextSearch &operator=(const TextSearch &) = delete;

    // Asks for the documents matching a query of textMatchQuery; `answered` is called with them
    // unless a later question was asked first.
    void ask(const QString &match, Answered answered);

private:
    struct Question
    {
        QString match;
        Answered answered;
    };

    void run();

    const Database::Location m_database;
    // Lives on the thread that made it: the worker posts the answers to it.
    const std::unique_ptr<QObject> m_receiver = std::make_unique<QObject>();
    std::mutex m_mutex;
    std::condition_variable m_asked;
    std::optional<Question> m_waiting;
    // The worker's connection while a question runs on it; null between questions.
    sqlite3 *m_running = nullptr;
    bool m_stop = false;
    std::thread m_worker;
};

} // namespace filora
