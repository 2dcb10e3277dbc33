#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace filora {

// How far the reading of the documents' text has come.
struct TextProgress
{
    qint64 done = 0;  // documents whose text was taken, or found unreadable
    qint64 total = 0; // documents in the archive
    bool paused = false;
    bool operator==(const TextProgress &) const = default;
};

// The reading of documents' text on a worker thread with its own connection to the data folder's
// database: those filed by this program first, then every document without text, oldest (lowest
// link) first. Each reading is claimed in text_claims by a short write transaction, so that two
// programs never read one document; a claim older than staleClaimSeconds is taken over. The PDF is
// read outside any transaction, and only its result written, in one short transaction, while the
// claim is still held. Pages read by OCR that Filora made from a picture get the words as an
// invisible text layer: the PDF with it replaces the stored one in the transaction that writes the
// text, only while the stored file is still the one that was read. Stopping mid-way (closing, a
// crash) leaves the document to be read again.
class TextReading
{
public:
    static constexpr qint64 staleClaimSeconds = 10 * 60;
    // Called on the worker before it reads a document, with its link. For tests.
    using Hook = void (*)(qint32 link);
    static void setHook(Hook hook);
    // Called on the worker once it has read a document (and staged its PDF with a text layer),
    // before it writes what it read. For tests.
    static void setResultHook(Hook hook);

    // Starts reading the documents of a resolved data folder, OCR in `languages`; none for the
    // default (OcrEngine::defaultLanguages of those installed, for the user's locale).
    TextReading(QString dataFolder, QStringList languages);
    // Stops the worker; the document it was reading is released for whoever reads next.
    ~TextReading();
    TextReading(const TextReading &) = delete;
    TextReading &operator=(const TextReading &) = delete;

    // For the documents read from now on.
    void setLanguages(const QStringList &languages);
    // A document filed or changed, to be read before the older ones.
    void add(qint32 link);
    // Looks for documents without text again (after their states were cleared).
    void wake();
    // Holds the worker where it is (OCR within its page); resume() lets it go on.
    void pause();
    void resume();
    TextProgress progress() const;
    // Until the worker has nothing left it can read now: every document has text or is claimed by
    // another program, or it ended (its database cannot keep text, or the folder's archive moved
    // to a server); at most `timeout` when given. True when it has nothing left, or is paused.
    bool waitUntilIdle(std::optional<std::chrono::milliseconds> timeout = std::nullopt);

private:
    void run();
    // False when stopping; blocks while paused.
    bool mayGoOn();

    const QString m_dataFolder;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_languages;
    std::deque<qint32> m_added;
    bool m_paused = false;
    // Nothing more to do until something is added or woken.
    bool m_idle = false;
    // The worker ended: it reads nothing more.
    bool m_ended = false;
    bool m_woken = false;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
    std::thread m_worker;
};

} // namespace filora
