#pragma once

#include "archive/Archive.h"
#include "store/Database.h"
#include "support/Fixture.h"
#include "ui/main/MainWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResizeEvent>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

// Small helpers for the main window's tests: an archive filled through its own operations,
// and the window's controls found by their names.
namespace filora::test {

template <class Control>
Control *control(const QObject &window, const char *name)
{
    auto *found = window.findChild<Control *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// The window as the program opens it: made and shown, which searches the restored filter.
inline std::unique_ptr<MainWindow> openMainWindow(Fixture &fixture)
{
    auto window = std::make_unique<MainWindow>(fixture.archive(), fixture.settings, fixture.seams());
    window->show();
    return window;
}

// Shows the window and makes it the active one, so that keys reach its focus widget.
inline bool showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// A real PDF of one empty page.
inline void writePdf(const QString &path)
{
    QByteArray pdf("%PDF-1.4\n");
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
    };
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline TagId addTag(Archive &archive, const QString &name)
{
    const Outcome<Tag> tag = archive.addTag(name);
    if (!tag)
        qFatal("cannot add the tag %s: %s", qPrintable(name), qPrintable(tag.problem().message));
    return tag->id;
}

// A document filed as the document dialog files it, with a real PDF.
inline DocumentId fileDocument(Fixture &fixture, const QDate &date, const QString &description,
                               const QList<TagId> &tags)
{
    const QString pdf = QDir(fixture.root()).filePath(QStringLiteral("incoming.pdf"));
    writePdf(pdf);
    const Outcome<DocumentId> filed = fixture.archive().fileDocument(DocumentDraft{date, description, tags, pdf});
    if (!filed)
        qFatal("cannot file %s: %s", qPrintable(description), qPrintable(filed.problem().message));
    QFile::remove(pdf);
    return *filed;
}

inline QString storedPdf(Archive &archive, DocumentId id)
{
    const std::optional<Document> document = archive.document(id);
    if (!document)
        qFatal("no document %d", id);
    const Outcome<QString> path = archive.pdfPath(*document);
    if (!path)
        qFatal("no PDF for document %d: %s", id, qPrintable(path.problem().message));
    return *path;
}

inline int rowsOf(Archive &archive, const QString &table, const QString &column, qint32 id)
{
    QSqlQuery query = archive.database().prepare(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column), {id});
    return query.next() ? query.value(0).toInt() : -1;
}

inline QStringList listedTags(const MainWindow &window)
{
    const auto *list = control<QTableWidget>(window, "tagList");
    QStringList names;
    for (int row = 0; row < list->rowCount(); ++row)
        names << list->item(row, 1)->text();
    return names;
}

inline QList<DocumentId> resultIds(const MainWindow &window)
{
    const QAbstractItemModel *model = control<QTableView>(window, "resultsView")->model();
    QList<DocumentId> ids;
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->index(row, 4).data().toInt();
    return ids;
}

inline QStringList resultTexts(const MainWindow &window, int column)
{
    const QAbstractItemModel *model = control<QTableView>(window, "resultsView")->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

inline void addToFilter(MainWindow &window, const QString &text)
{
    control<QComboBox>(window, "tagPicker")->setEditText(text);
    control<QToolButton>(window, "addTagButton")->click();
}

// Clicks the remove icon of a listed tag.
inline void removeListedTag(const MainWindow &window, int row)
{
    auto *list = control<QTableWidget>(window, "tagList");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row, 0)).center());
}

inline void selectResult(const MainWindow &window, int row)
{
    control<QTableView>(window, "resultsView")->selectRow(row);
}

// The resize the window system sends after the window's size changed.
inline void sendResize(QWidget &window)
{
    QResizeEvent event(window.size(), window.size());
    QApplication::sendEvent(&window, &event);
}

// The text of one element of the saved filter in the preferences document.
inline QString filterElement(const Settings &settings, const QString &name)
{
    return settings.document()
        .existingRoot()
        .child(QStringLiteral("tagprofiles"))
        .child(QStringLiteral("filoraloadfilter"))
        .childText(name);
}

} // namespace filora::test
