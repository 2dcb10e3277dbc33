#pragma once

// What the journey needs besides the recorders: a hand for the modal dialogs, and eyes on
// what the program left on disk (database rows, preferences file, files).

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include <functional>
#include <optional>

class QWidget;

namespace filora::test {

// Acts on the modal dialog named `name` as soon as the next blocking step has opened it.
// Should the act stop early on a failed check, the dialog is cancelled, so that the step
// never waits for a person who is not there. Gives up when no such dialog comes in time.
class WhenModal
{
public:
    WhenModal(const QString &name, std::function<void(QDialog &)> act);
    WhenModal(const WhenModal &) = delete;
    WhenModal &operator=(const WhenModal &) = delete;

    bool acted() const { return m_acted; }

private:
    void poll();

    QString m_name;
    std::function<void(QDialog &)> m_act;
    QTimer m_timer;
    QDeadlineTimer m_deadline;
    bool m_acted = false;
};

// The visible top-level window named `name`; null when none is shown.
QWidget *shownWindow(const QString &name);

// The rows of a query on a database file, each as its values joined by "|", read through a
// connection of our own: only what the program has committed is seen.
QStringList committedRows(const QString &databasePath, const QString &query, const QVariantList &values = {});

// The text of the element at a path of names below the root of the preferences file on disk,
// e.g. "tagprofiles/filoraloadfilter/Tag5"; none when the file or the element is missing.
std::optional<QString> preferenceOnDisk(const QString &file, const QString &elementPath);
// The root's name followed by the names of its children, in the preferences file on disk;
// none when the file cannot be read.
std::optional<QStringList> preferenceNamesOnDisk(const QString &file);

QByteArray fileBytes(const QString &path);

} // namespace filora::test
