/*
 * Turns dropped or chosen URLs into a list of files to import, asking the user where needed.
 * FileDrop filters the drag events of a window and its controls and emits the dropped URLs from
 * the event loop. ImportPlan::ask runs the rest in a fixed order: list the items, ask about a
 * large number of files, read the kinds of those found in folders, tell what was left out, then
 * ask for one document or many. IncomingFiles carries the state between these steps; its texts
 * count what has been gathered so far, so each is right only at its step.
 */
#include "ui/main/FileDrop.h"

#include "core/Product.h"
#include "pdf/PdfImport.h"
#include "ui/common/Messages.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace filora {

namespace {

// The names listed in the message on what was left out; the rest are counted.
constexpr qsizetype listedLeftOut = 10;

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The files under `folder`, as paths relative to it, in natural order ("2.pdf" before "10.pdf"),
// folder by folder: "sub/3.pdf" before "sub b/1.pdf".
// Hidden files and folders are counted, not entered; links to folders are not followed, so a
// link back up the tree cannot make the walk endless.
QStringList filesUnder(const QString &folder, int &hidden)
{
    QStringList found;
    const QDir top(folder);
    // Folders still to be walked; a list instead of recursion, so deep trees use no call stack.
    // The order of the walk does not matter, as the result is sorted below.
    QStringList pending{folder};
    while (!pending.isEmpty()) {
        QDirIterator entries(pending.takeLast(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        while (entries.hasNext()) {
            const QFileInfo entry = entries.nextFileInfo();
            // Tested first, so a hidden folder counts as one, whatever it holds.
            if (entry.isHidden())
                ++hidden;
            else if (entry.isDir() && !entry.isSymLink())
                pending << entry.filePath();
            else if (entry.isFile())
                found << top.relativeFilePath(entry.filePath());
        }
    }
    // The C locale compares code points only, numbers and letter case included: English orders then.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator natural(locale);
    natural.setNumericMode(true);
    natural.setCaseSensitivity(Qt::CaseInsensitive);
    // Each path is split once here, not again at every comparison of the sort.
    struct Listed
    {
        QString path;
        QStringList parts;
    };
    std::vector<Listed> listed;
    listed.reserve(std::size_t(found.size()));
    for (const QString &path : std::as_const(found))
        listed.push_back({path, path.split(QLatin1Char('/'))});
    // Compares folder by folder, not the whole path: "sub" against "sub b" is decided before the
    // file names are looked at, and the separator never takes part in the order. When all common
    // parts are equal, the path with fewer parts comes first.
    std::sort(listed.begin(), listed.end(), [&natural](const Listed &a, const Listed &b) {
        const qsizetype common = std::min(a.parts.size(), b.parts.size());
        for (qsizetype i = 0; i < common; ++i) {
            if (const int order = natural.compare(a.parts.at(i), b.parts.at(i)); order != 0)
                return order < 0;
        }
        return a.parts.size() < b.parts.size();
    });
    QStringList ordered;
    ordered.reserve(found.size());
    for (const Listed &entry : listed)
        ordered << entry.path;
    return ordered;
}

// The pointer is busy while files are listed or read, not while the person reads a question.
template <class Work>
void whileBusy(Work work)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack, so each one set needs its own restore; the guard does it even when
    // the work throws.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    work();
}

bool supported(const QString &path)
{
    return PdfImport::kindOf(path) != PdfImport::Kind::Unknown;
}

} // namespace

IncomingFiles IncomingFiles::list(const QList<QUrl> &items)
{
    IncomingFiles incoming;
    for (const QUrl &item : items) {
        if (!item.isLocalFile()) {
            incoming.leftOut << FileDrop::tr("%1: not a file on this computer").arg(item.toDisplayString());
            continue;
        }
        const QFileInfo info(item.toLocalFile());
        const QString shown = info.fileName();
        if (info.isDir()) {
            // The top of the file system has no name of its own.
            incoming.folders << (info.fileName().isEmpty() ? QDir::toNativeSeparators(info.absoluteFilePath())
                                                           : info.fileName());
            const QDir folder(info.absoluteFilePath());
            for (const QString &relative : filesUnder(folder.path(), incoming.hiddenInFolders)) {
                // The index is noted before the file is appended, so it is the position the file
                // is about to take. A loose file followed by a folder of two gives indexes 1 and
                // 2, ascending as readKinds() needs.
                incoming.m_unread << incoming.files.size();
                incoming.files << folder.filePath(relative);
            }
        } else if (!info.exists()) {
            incoming.leftOut << FileDrop::tr("%1: not found").arg(shown);
        } else if (!info.isFile() || !info.isReadable()) {
            incoming.leftOut << FileDrop::tr("%1: cannot be read").arg(shown);
        } else if (supported(info.absoluteFilePath())) {
            // Its kind is known now, so it gets no entry in m_unread and readKinds() keeps it
            // unasked.
            incoming.files << info.absoluteFilePath();
            ++incoming.looseFiles;
        } else {
            incoming.leftOut << FileDrop::tr("%1: not a PDF, JPEG, PNG or TIFF file").arg(shown);
        }
    }
    return incoming;
}

// Walks the files and the ascending indexes in m_unread side by side, in one pass. With files a,
// b, c and indexes 1 and 2, a is kept as it is, while b and c are read; if b is of another kind, a
// and c remain and otherKindsInFolders grows by one.
void IncomingFiles::readKinds()
{
    QStringList taken;
    taken.reserve(files.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const bool toRead = next < m_unread.size() && m_unread.at(next) == i;
        if (toRead)
            ++next;
        if (!toRead || supported(files.at(i)))
            taken << files.at(i);
        else
            ++otherKindsInFolders;
    }
    files = taken;
    // The indexes pointed into the old list; cleared, they make a second call change nothing.
    m_unread.clear();
}

QString IncomingFiles::leftOutText() const
{
    if (leftOut.isEmpty())
        return {};
    // The text shows no number; the count lets a translation choose its singular or plural.
    QString text = FileDrop::tr("These were left out:", nullptr, int(leftOut.size()));
    for (const QString &line : leftOut.first(std::min(leftOut.size(), listedLeftOut)))
        text += QStringLiteral("\r\n") + line;
    // With 12 left out, ten are listed and the last line says 2 more.
    if (leftOut.size() > listedLeftOut)
        text += QStringLiteral("\r\n") + FileDrop::tr("and %Ln more.", nullptr, int(leftOut.size() - listedLeftOut));
    return text;
}

QString IncomingFiles::foldersNamed() const
{
    return folders.size() == 1 ? quoted(folders.first())
                               : FileDrop::tr("the %Ln folder(s)", "after \"in\"", int(folders.size()));
}

// Needs readKinds() to have run: before it, the count includes files that may yet be dropped, and
// those of other kinds are not counted.
QString IncomingFiles::eachQuestion() const
{
    const QString inFolders = foldersNamed();
    const int count = int(files.size());
    // The count covers all files, loose ones too: 5 files of which 2 are loose read as 5, "and 2
    // more" being part of them. Folder and number go in by one arg() call, so a "%2" in a folder's
    // name stays as it is.
    QString text = looseFiles == 0
        ? FileDrop::tr("Make a document of each of the %Ln file(s) in %1?", nullptr, count).arg(inFolders)
        : FileDrop::tr("Make a document of each of the %Ln file(s) (those in %1 and %2 more)?", nullptr, count)
              .arg(inFolders, QLocale().toString(looseFiles));
    text += QStringLiteral("\r\n\r\n")
        + FileDrop::tr("Yes: one document per file, the document window opening for each in turn.");
    text += QStringLiteral("\r\n") + FileDrop::tr("No: one document of all %Ln file(s).", nullptr, count);
    text += QStringLiteral("\r\n") + FileDrop::tr("Cancel: import nothing.");
    QStringList notTaken;
    if (hiddenInFolders > 0)
        notTaken << FileDrop::tr("%Ln hidden file(s) or folder(s)", nullptr, int(hiddenInFolders));
    if (otherKindsInFolders > 0)
        notTaken << FileDrop::tr("%Ln file(s) of other kinds", nullptr, int(otherKindsInFolders));
    if (!notTaken.isEmpty())
        text += QStringLiteral("\r\n\r\n")
            + FileDrop::tr("Left out: %1.").arg(notTaken.join(FileDrop::tr(", ", "between the items of a list")));
    return text;
}

QString IncomingFiles::noFilesText() const
{
    return FileDrop::tr("There is no PDF, JPEG, PNG or TIFF file in %1 to import.").arg(foldersNamed());
}

QString IncomingFiles::manyFilesQuestion() const
{
    return FileDrop::tr("There are %Ln file(s) in %1, sub-folders included. Look through them all for PDFs and "
                        "pictures to import?",
                        nullptr, int(unread()))
        .arg(foldersNamed());
}

std::optional<ImportPlan> ImportPlan::ask(const QList<QUrl> &items, Messages &messages, QWidget *parent)
{
    const QString title = QLatin1String(productName);
    IncomingFiles incoming;
    whileBusy([&] { incoming = IncomingFiles::list(items); });
    // The limit is on the sum over all dropped folders: two with 600 files each are asked about,
    // one with exactly 1000 is not. A refusal ends here, before anything is said of items left
    // out.
    if (incoming.unread() > IncomingFiles::manyFiles && !messages.ask(parent, title, incoming.manyFilesQuestion()))
        return std::nullopt;
    whileBusy([&] { incoming.readKinds(); });
    // Said before the check for an empty list, so a drop of nothing but unusable files still gets
    // its explanation.
    if (const QString leftOut = incoming.leftOutText(); !leftOut.isEmpty())
        messages.show(parent, Messages::Icon::Information, title, leftOut, Messages::Buttons::Ok);
    // Without a folder among the items, the message above has already said why nothing is left.
    if (incoming.files.isEmpty()) {
        if (!incoming.folders.isEmpty())
            messages.error(parent, incoming.noFilesText());
        return std::nullopt;
    }
    // Loose files alone make one document without a question, and for a single file both answers
    // would come to the same.
    if (incoming.folders.isEmpty() || incoming.files.size() == 1)
        return ImportPlan{incoming.files, false};
    switch (messages.show(parent, Messages::Icon::Question, title, incoming.eachQuestion(),
                          Messages::Buttons::YesNoCancel)) {
    case Messages::Answer::Yes: return ImportPlan{incoming.files, true};
    case Messages::Answer::No: return ImportPlan{incoming.files, false};
    default: return std::nullopt;
    }
}

// The window owns this object as its parent. Controls added to the window later are not watched,
// so it is to be created once they are all there.
FileDrop::FileDrop(QWidget *window)
    : QObject(window)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (control->acceptDrops())
            control->installEventFilter(this);
    }
}

// A folder counts without being looked into, even an empty one; that is found out after the drop.
bool FileDrop::bringsFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) {
        if (!url.isLocalFile())
            return false;
        const QFileInfo info(url.toLocalFile());
        return info.isDir() || (info.isFile() && supported(info.absoluteFilePath()));
    });
}

// Returning true keeps the event from the watched control, which would otherwise handle the drag
// itself. Drags without URLs, such as plain text, go on to it as usual.
bool FileDrop::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so the cast holds for both types.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!drag->mimeData()->hasUrls())
            return QObject::eventFilter(watched, event);
        // Files are read as the drag enters, not again at each move of the pointer.
        if (event->type() == QEvent::DragEnter)
            m_bringsFiles = bringsFiles(drag->mimeData());
        if (m_bringsFiles) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!drop->mimeData()->hasUrls())
            return QObject::eventFilter(watched, event);
        // Reported to the source as a copy, so that it does not remove its files as after a move.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The drag's source waits for the drop to end: the files are taken in afterwards.
        const QList<QUrl> items = drop->mimeData()->urls();
        // The list is captured by value, as the event and its data are gone by then. With this
        // object as context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this, items] { emit dropped(items); });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace filora
