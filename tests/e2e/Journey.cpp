/*
 * Drives and observes a program from within its own event loop. WhenModal is set up before a step
 * that blocks in a modal dialog; its timer keeps firing inside that dialog's loop, finds the
 * dialog by object name and runs the act on it. The disk readers keep nothing between calls: each
 * one opens the database or file again, so it reports what is there at that moment.
 */
#include "Journey.h"

#include "store/Database.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace filora::test {

namespace {
constexpr int pollMs = 10;
constexpr int giveUpMs = 10000;

std::optional<QDomElement> preferencesRoot(const QString &file)
{
    QFile in(file);
    QDomDocument document;
    if (!in.open(QIODevice::ReadOnly) || !document.setContent(&in))
        return std::nullopt;
    return document.documentElement();
}
} // namespace

WhenModal::WhenModal(const QString &name, std::function<void(QDialog &)> act)
    : m_name(name)
    , m_act(std::move(act))
    , m_deadline(giveUpMs)
{
    m_timer.setInterval(pollMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

void WhenModal::poll()
{
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!dialog || dialog->objectName() != m_name) {
        if (m_deadline.hasExpired()) {
            m_timer.stop();
            QTest::qFail(qPrintable(QStringLiteral("no modal %1 was shown").arg(m_name)), __FILE__, __LINE__);
        }
        return;
    }
    // Stopped before the act, which may run event loops of its own: another tick there would act
    // on the same dialog twice.
    m_timer.stop();
    m_acted = true;
    // The act may close the dialog and let it be deleted, so afterwards it is looked at only
    // through a pointer that turns null.
    const QPointer<QDialog> open(dialog);
    m_act(*dialog);
    if (open && open->isVisible())
        open->reject();
}

QWidget *shownWindow(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name && window->isVisible())
            return window;
    }
    return nullptr;
}

QStringList committedRows(const QString &databasePath, const QString &query, const QVariantList &values)
{
    Database db;
    db.open(databasePath);
    QSqlQuery rows = db.prepare(query, values);
    QStringList result;
    while (rows.next()) {
        QStringList fields;
        for (int i = 0; i < rows.record().count(); ++i)
            fields << rows.value(i).toString();
        result << fields.join(QLatin1Char('|'));
    }
    return result;
}

std::optional<QString> preferenceOnDisk(const QString &file, const QString &elementPath)
{
    std::optional<QDomElement> element = preferencesRoot(file);
    if (!element)
        return std::nullopt;
    // For "a/b", the root's child a is looked up first, then b inside it. An element that exists
    // but is empty gives an empty string, not none.
    for (const QString &name : elementPath.split(QLatin1Char('/'))) {
        *element = element->firstChildElement(name);
        if (element->isNull())
            return std::nullopt;
    }
    return element->text();
}

std::optional<QStringList> preferenceNamesOnDisk(const QString &file)
{
    const std::optional<QDomElement> root = preferencesRoot(file);
    if (!root)
        return std::nullopt;
    QStringList names{root->tagName()};
    for (QDomElement child = root->firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        names << child.tagName();
    return names;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace filora::test
