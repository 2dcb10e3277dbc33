/*
 * Runs PdfTextReader and OcrEngine on PDFs made in memory and checks the text, the page counts and
 * the reason given for a failure. The reading cases write their bytes through file() into one
 * temporary directory and hand the path to read(), with a callback that says whether to go on. A
 * usable text layer must be read without OCR, while scans and a garbled layer must go through it.
 * The OCR runs for real, so initTestCase first makes sure of the English language data.
 */
#include "support/PrintedPages.h"
#include "text/OcrEngine.h"
#include "text/PdfText.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

using namespace filora;
using namespace filora::test;

namespace {

// Holds the words readsWords looks for: "Invoice" and "furniture" in the first line, "fourteen" in
// the second, so losing either line fails the case.
const QStringList letter{QStringLiteral("Invoice for the garden furniture"),
                         QStringLiteral("Payable within fourteen days")};

// The callback for readings that are to run to their end: it never asks for a stop.
bool always()
{
    return true;
}

} // namespace

class tst_Text : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsWords_data();
    void readsWords();
    void findsNoWords_data();
    void findsNoWords();
    void notRead_data();
    void notRead();
    void missingLanguageIsNamed();
    void defaultLanguages_data();
    void defaultLanguages();
    void stoppedReadingGivesNothing();

private:
    QString file(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
};

void tst_Text::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // When initTestCase fails, Qt Test runs none of the cases, so missing language data shows as
    // one failure.
    QVERIFY2(OcrEngine::installedLanguages().contains(QStringLiteral("eng")), "tesseract-ocr-eng is needed");
}

QString tst_Text::file(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile out(path);
    // QVERIFY cannot be used here: it returns without a value, and this method returns a QString.
    // qFatal ends the run instead.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("a test file could not be written");
    return path;
}

void tst_Text::readsWords_data()
{
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("ocrPages");
    QTest::newRow("scanned page, by OCR") << scannedPdf({printedPage(letter)}) << 1 << 1;
    QTest::newRow("text layer, without OCR") << textLayerPdf(letter) << 1 << 0;
    QTest::newRow("a blank page, then the scanned letter")
        << scannedPdf({printedPage({}), printedPage(letter)}) << 2 << 2;
    // A text layer exists, but its characters are private-use ones, so ocrPages must be 1 and not
    // 0. The line holds the same three words that readsWords looks for.
    QTest::newRow("text layer in a wrong encoding, by OCR")
        << garbledTextLayerPdf("Invoice for furniture, fourteen days") << 1 << 1;
    // The pixels are turned before the PDF is made, and the words must still come out.
    QTest::newRow("scanned upside down") << scannedPdf({printedPage(letter).transformed(QTransform().rotate(180))})
                                         << 1 << 1;
    QTest::newRow("scanned sideways") << scannedPdf({printedPage(letter).transformed(QTransform().rotate(90))}) << 1
                                      << 1;
}

void tst_Text::readsWords()
{
    QFETCH(QByteArray, pdf);
    QFETCH(int, pages);
    QFETCH(int, ocrPages);
    PdfTextReader reader({QStringLiteral("eng")});
    const PdfTextResult result = reader.read(file(QStringLiteral("words.pdf"), pdf), always);
    QVERIFY2(result.read, qPrintable(result.reason));
    QCOMPARE(result.pages, pages);
    QCOMPARE(result.ocrPages, ocrPages);
    for (const QString &word : {QStringLiteral("Invoice"), QStringLiteral("furniture"), QStringLiteral("fourteen")})
        QVERIFY2(result.text.contains(word), qPrintable(result.text));
}

void tst_Text::findsNoWords_data()
{
    QTest::addColumn<QByteArray>("pdf");
    QTest::newRow("blank page") << scannedPdf({printedPage({})});
    QTest::newRow("picture without text") << scannedPdf({pictureWithoutText()});
}

void tst_Text::findsNoWords()
{
    QFETCH(QByteArray, pdf);
    PdfTextReader reader({QStringLiteral("eng")});
    const PdfTextResult result = reader.read(file(QStringLiteral("nothing.pdf"), pdf), always);
    // A page without words counts as read: the empty text is a result, not a failure, and OCR was
    // tried on the one page.
    QVERIFY2(result.read, qPrintable(result.reason));
    QCOMPARE(result.text, QString());
    QCOMPARE(result.ocrPages, 1);
}

void tst_Text::notRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray whole = textLayerPdf(letter);
    // The first third keeps the header of the PDF but loses its end, where the cross-reference
    // table and the trailer usually stand.
    QTest::newRow("damaged PDF") << whole.left(whole.size() / 3);
    QTest::newRow("not a PDF") << QByteArray("Dear Sir or Madam,\n");
    QTest::newRow("empty file") << QByteArray();
}

void tst_Text::notRead()
{
    QFETCH(QByteArray, bytes);
    PdfTextReader reader({QStringLiteral("eng")});
    const PdfTextResult result = reader.read(file(QStringLiteral("damaged.pdf"), bytes), always);
    QVERIFY(!result.read);
    QVERIFY(!result.reason.isEmpty());
}

void tst_Text::missingLanguageIsNamed()
{
    const QStringList languages{QStringLiteral("eng"), QStringLiteral("xqz")};
    QCOMPARE(OcrEngine::missingText(languages),
             QStringLiteral("The OCR language \"xqz\" (package tesseract-ocr-xqz) is not installed."));
    // The languages that are there still read; with none of them, the reason names the package.
    OcrEngine partly(languages);
    QCOMPARE(partly.languages(), QStringList{QStringLiteral("eng")});
    QVERIFY(partly.problem().isEmpty());
    PdfTextReader reader({QStringLiteral("xqz")});
    const QString scanned = file(QStringLiteral("scanned.pdf"), scannedPdf({printedPage(letter)}));
    const PdfTextResult result = reader.read(scanned, always);
    QVERIFY(!result.read);
    QVERIFY2(result.reason.contains(QLatin1String("tesseract-ocr-xqz")), qPrintable(result.reason));
    // A text layer needs no OCR language.
    QVERIFY(reader.read(file(QStringLiteral("layer.pdf"), textLayerPdf(letter)), always).read);
}

void tst_Text::stoppedReadingGivesNothing()
{
    PdfTextReader reader({QStringLiteral("eng")});
    // Counts the callback's calls: the first answers true (1 == 1), the second and later ones
    // false.
    int asked = 0;
    const QString pdf = file(QStringLiteral("two.pdf"), scannedPdf({printedPage(letter), printedPage(letter)}));
    // Told to stop once the first page is begun: asked again while OCR reads it.
    const PdfTextResult result = reader.read(pdf, [&] { return ++asked == 1; });
    QVERIFY(asked >= 2);
    // A stop is told from a failure by the reason: notRead demands one, here it must be empty.
    QVERIFY(!result.read);
    QCOMPARE(result.reason, QString());
    QCOMPARE(result.text, QString());
}

void tst_Text::defaultLanguages_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("languages");
    // The installed languages are passed in, so the rows do not depend on the machine's own.
    const QStringList debian{"deu", "eng"};
    QTest::newRow("German locale") << "de_DE" << debian << QStringList{"deu", "eng"};
    // The country makes no difference: de_CH gives the same list as de_DE. English is in every
    // expected list.
    QTest::newRow("Swiss German locale") << "de_CH" << debian << QStringList{"deu", "eng"};
    QTest::newRow("English locale") << "en_GB" << debian << QStringList{"eng"};
    QTest::newRow("French locale, French not installed") << "fr_FR" << debian << QStringList{"eng"};
    QTest::newRow("Chinese locale, its scripts") << "zh_CN" << QStringList{"chi_sim", "chi_tra", "eng"}
                                                 << QStringList{"chi_sim", "chi_tra", "eng"};
    QTest::newRow("nothing installed: English all the same") << "de_DE" << QStringList{} << QStringList{"eng"};
}

void tst_Text::defaultLanguages()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, languages);
    QCOMPARE(OcrEngine::defaultLanguages(installed, QLocale(locale)), languages);
}

QTEST_MAIN(tst_Text)
#include "tst_text.moc"
