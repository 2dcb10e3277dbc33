#include "pdf/TextLayer.h"

#include "pdf/PdfNumber.h"
#include "pdf/QpdfFile.h"

#include <QRegularExpression>
#include <QTransform>
#include <QtEndian>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <exception>
#include <map>
#include <set>

namespace filora {

namespace {

// Every glyph of the layer's font is empty and half an em wide; Tz stretches a word to its box.
constexpr int glyphWidth = 500;
constexpr int unitsPerEm = 1000;
constexpr auto fontResource = "/FText";

void putUnsigned16(QByteArray &bytes, int value)
{
    bytes.append(char((value >> 8) & 0xff));
    bytes.append(char(value & 0xff));
}

void putUnsigned32(QByteArray &bytes, quint32 value)
{
    putUnsigned16(bytes, int(value >> 16));
    putUnsigned16(bytes, int(value & 0xffff));
}

quint32 tableChecksum(const QByteArray &table)
{
    quint32 sum = 0;
    QByteArray padded = table;
    padded.append(QByteArray((4 - padded.size() % 4) % 4, '\0'));
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += qFromBigEndian<quint32>(padded.constData() + i);
    return sum;
}

// A TrueType font of two glyphs, .notdef and one for every character, both without outline and
// glyphWidth wide: the layer's text is never drawn, so no real font needs embedding.
QByteArray glyphlessFont()
{
    constexpr int glyphs = 2;
    std::map<QByteArray, QByteArray> tables;
    QByteArray &head = tables["head"];
    putUnsigned32(head, 0x00010000); // version
    putUnsigned32(head, 0x00010000); // font revision
    putUnsigned32(head, 0);          // checksum adjustment, set below
    putUnsigned32(head, 0x5F0F3CF5); // magic
    putUnsigned16(head, 0x000B);     // baseline and left side bearing at 0, integer scaling
    putUnsigned16(head, unitsPerEm);
    head.append(QByteArray(16, '\0')); // created, modified
    putUnsigned16(head, 0);
    putUnsigned16(head, 0x10000 - 200);
    putUnsigned16(head, glyphWidth);
    putUnsigned16(head, 800);
    putUnsigned16(head, 0); // style
    putUnsigned16(head, 3); // smallest readable size
    putUnsigned16(head, 2); // direction hint
    putUnsigned16(head, 0); // short loca offsets
    putUnsigned16(head, 0); // glyph data format

    QByteArray &hhea = tables["hhea"];
    putUnsigned32(hhea, 0x00010000);
    putUnsigned16(hhea, 800);           // ascender
    putUnsigned16(hhea, 0x10000 - 200); // descender
    putUnsigned16(hhea, 0);             // line gap
    putUnsigned16(hhea, glyphWidth);    // widest advance
    hhea.append(QByteArray(6, '\0'));   // bearings, extent
    putUnsigned16(hhea, 1);             // caret upright
    hhea.append(QByteArray(14, '\0'));  // caret run and offset, reserved, metric format
    putUnsigned16(hhea, glyphs);

    QByteArray &maxp = tables["maxp"];
    putUnsigned32(maxp, 0x00010000);
    putUnsigned16(maxp, glyphs);
    maxp.append(QByteArray(8, '\0'));
    putUnsigned16(maxp, 2); // zones
    maxp.append(QByteArray(16, '\0'));

    QByteArray &hmtx = tables["hmtx"];
    for (int i = 0; i < glyphs; ++i) {
        putUnsigned16(hmtx, glyphWidth);
        putUnsigned16(hmtx, 0);
    }
    // Every glyph empty: all offsets 0, and a glyph table of padding only.
    tables["loca"] = QByteArray(2 * (glyphs + 1), '\0');
    tables["glyf"] = QByteArray(4, '\0');

    QByteArray &post = tables["post"];
    putUnsigned32(post, 0x00030000); // no glyph names
    putUnsigned32(post, 0);
    putUnsigned16(post, 0x10000 - 100);
    putUnsigned16(post, 50);
    putUnsigned32(post, 1); // fixed pitch
    post.append(QByteArray(16, '\0'));

    QByteArray &name = tables["name"];
    name = QByteArray(4, '\0');
    putUnsigned16(name, 6);

    const auto count = int(tables.size());
    int power = 1;
    int log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray font;
    putUnsigned32(font, 0x00010000);
    putUnsigned16(font, count);
    putUnsigned16(font, power * 16);
    putUnsigned16(font, log2);
    putUnsigned16(font, count * 16 - power * 16);
    quint32 offset = quint32(12 + 16 * count);
    QByteArray data;
    qsizetype headOffset = 0;
    for (const auto &[tag, table] : tables) {
        font.append(tag);
        putUnsigned32(font, tableChecksum(table));
        putUnsigned32(font, offset + quint32(data.size()));
        putUnsigned32(font, quint32(table.size()));
        if (tag == "head")
            headOffset = offset + data.size();
        data.append(table);
        data.append(QByteArray((4 - table.size() % 4) % 4, '\0'));
    }
    font.append(data);
    qToBigEndian<quint32>(0xB1B0AFBA - tableChecksum(font), font.data() + headOffset + 8);
    return font;
}

// A stream of Flate-compressed text: the layer's operators shrink to a quarter.
QPDFObjectHandle compressedStream(QPDF &pdf, const QByteArray &data)
{
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
    // qCompress puts the length before the zlib stream that FlateDecode reads.
    stream.replaceStreamData(qCompress(data).mid(4).toStdString(), QPDFObjectHandle::newName("/FlateDecode"),
                             QPDFObjectHandle::newNull());
    return stream;
}

QByteArray hex16(uint value)
{
    return QByteArray::number(value, 16).rightJustified(4, '0').toUpper();
}

// The characters of the layer, each with its own code: codes from 1, in the order first used.
class CharacterCodes
{
public:
    QByteArray codesOf(const QString &word)
    {
        QByteArray codes;
        for (const char32_t character : word.toUcs4()) {
            auto found = m_codes.find(character);
            if (found == m_codes.end()) {
                if (m_codes.size() >= 0xFFFE)
                    throw PdfError(QStringLiteral("The recognized text holds too many different characters for a text layer."));
                found = m_codes.emplace(character, uint(m_codes.size() + 1)).first;
            }
            codes += hex16(found->second);
        }
        return codes;
    }

    // The ToUnicode map: each code to the UTF-16 of its character.
    QByteArray toUnicode() const
    {
        QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                         "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                         "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                         "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        std::vector<std::pair<uint, char32_t>> byCode;
        for (const auto &[character, code] : m_codes)
            byCode.emplace_back(code, character);
        std::sort(byCode.begin(), byCode.end());
        // A map's blocks hold at most 100 entries.
        for (std::size_t first = 0; first < byCode.size(); first += 100) {
            const std::size_t last = std::min(byCode.size(), first + 100);
            map += QByteArray::number(qulonglong(last - first)) + " beginbfchar\n";
            for (std::size_t i = first; i < last; ++i) {
                QByteArray utf16;
                for (const QChar unit : QString::fromUcs4(&byCode[i].second, 1))
                    utf16 += hex16(unit.unicode());
                map += '<' + hex16(byCode[i].first) + "> <" + utf16 + ">\n";
            }
            map += "endbfchar\n";
        }
        map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        return map;
    }
    // Every code to the one glyph; code 0 is not used.
    QByteArray glyphMap() const
    {
        QByteArray map(2 * qsizetype(m_codes.size() + 1), '\0');
        for (qsizetype i = 2; i < map.size(); i += 2)
            map[i + 1] = 1;
        return map;
    }

private:
    std::map<char32_t, uint> m_codes;
};

// A Type 0 font with Identity-H codes and a ToUnicode map, over the glyphless TrueType: it carries
// any Unicode text (umlauts, Cyrillic, characters beyond the BMP) with nothing to draw, where a
// standard font's single-byte encodings hold only Latin text.
QPDFObjectHandle layerFont(QPDF &pdf, const CharacterCodes &codes)
{
    QPDFObjectHandle fontFile = QPDFObjectHandle::newStream(&pdf, glyphlessFont().toStdString());
    fontFile.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(fontFile.getRawStreamData()->getSize()));
    QPDFObjectHandle descriptor = QPDFObjectHandle::parse(
        "<< /Type /FontDescriptor /FontName /GlyphLessFont /Flags 5 /FontBBox [0 -200 500 800] /ItalicAngle 0 "
        "/Ascent 800 /Descent -200 /CapHeight 800 /StemV 80 >>");
    descriptor.replaceKey("/FontFile2", fontFile);
    QPDFObjectHandle cidFont = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /GlyphLessFont "
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW " +
        std::to_string(glyphWidth) + " >>");
    cidFont.replaceKey("/FontDescriptor", pdf.makeIndirectObject(descriptor));
    cidFont.replaceKey("/CIDToGIDMap", QPDFObjectHandle::newStream(&pdf, codes.glyphMap().toStdString()));
    QPDFObjectHandle font =
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type0 /BaseFont /GlyphLessFont /Encoding /Identity-H >>");
    font.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({pdf.makeIndirectObject(cidFont)}));
    font.replaceKey("/ToUnicode", compressedStream(pdf, codes.toUnicode()));
    return pdf.makeIndirectObject(font);
}

// A page as Filora writes a scan or a picture: one content stream that only draws /Im0, an image,
// and no font. Any other page may hold text or marks of its own.
bool isPicturePage(QPDFPageObjectHelper &page)
{
    static const QRegularExpression drawsImage(QStringLiteral("^\\s*q(\\s+-?[0-9.]+){6}\\s+cm\\s+/Im0\\s+Do\\s+Q\\s*$"));
    QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
    if (contents.isArray() && contents.getArrayNItems() == 1)
        contents = contents.getArrayItem(0);
    if (!contents.isStream())
        return false;
    const std::shared_ptr<Buffer> data = contents.getStreamData(qpdf_dl_generalized);
    const QString operators = QString::fromLatin1(reinterpret_cast<const char *>(data->getBuffer()), qsizetype(data->getSize()));
    if (!drawsImage.match(operators).hasMatch())
        return false;
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    if (!resources.isDictionary() || resources.hasKey("/Font"))
        return false;
    QPDFObjectHandle images = resources.getKey("/XObject");
    if (!images.isDictionary() || images.getKeys() != std::set<std::string>{"/Im0"})
        return false;
    QPDFObjectHandle image = images.getKey("/Im0");
    return image.isStream() && image.getDict().getKey("/Subtype").isNameAndEquals("/Image");
}

// From the pixels of the page image to the page's user space: through its crop box and /Rotate.
QTransform imageToPage(QPDFPageObjectHelper &page, const QSize &imageSize)
{
    const QPDFObjectHandle::Rectangle box = page.getCropBox(false).getArrayAsRectangle();
    const double left = std::min(box.llx, box.urx);
    const double right = std::max(box.llx, box.urx);
    const double bottom = std::min(box.lly, box.ury);
    const double top = std::max(box.lly, box.ury);
    QPDFObjectHandle rotateKey = page.getAttribute("/Rotate", false);
    const int rotate = rotateKey.isInteger() ? int(((rotateKey.getIntValue() % 360) + 360) % 360) : 0;
    const bool sideways = rotate == 90 || rotate == 270;
    const double shownWidth = sideways ? top - bottom : right - left;
    const double shownHeight = sideways ? right - left : top - bottom;
    const QTransform toPoints = QTransform::fromScale(shownWidth / imageSize.width(), shownHeight / imageSize.height());
    // The shown page, y downwards, into user space, as a viewer turns it.
    QTransform shown;
    switch (rotate) {
    case 90:
        shown = QTransform(0, 1, 1, 0, left, bottom);
        break;
    case 180:
        shown = QTransform(-1, 0, 0, 1, right, bottom);
        break;
    case 270:
        shown = QTransform(0, -1, -1, 0, right, top);
        break;
    default:
        shown = QTransform(1, 0, 0, -1, left, top);
    }
    return toPoints * shown;
}

// From the pixels of the image turned back by `turned` degrees to those of the page image.
QTransform unturned(int turned, const QSize &imageSize)
{
    const qreal width = imageSize.width();
    const qreal height = imageSize.height();
    switch (turned) {
    case 90:
        return QTransform(0, 1, -1, 0, width, 0);
    case 180:
        return QTransform(-1, 0, 0, -1, width, height);
    case 270:
        return QTransform(0, -1, 1, 0, 0, height);
    default:
        return {};
    }
}

// The page's invisible words; empty when it has none.
QByteArray layerContents(const PageWords &words, const QTransform &toPage, CharacterCodes &codes)
{
    QByteArray placed;
    for (const LayerWord &word : words.words) {
        const QString text = word.text.simplified().remove(QLatin1Char(' '));
        const qsizetype characters = text.toUcs4().size();
        if (characters == 0 || word.box.width() <= 0 || word.lineHeight <= 0)
            continue;
        // Text space: from the word's left edge on its baseline, upwards; sizes in image pixels.
        const QTransform matrix = QTransform(1, 0, 0, -1, word.box.left(), word.baseline) * toPage;
        const double fontSize = word.lineHeight;
        const double naturalWidth = double(characters) * glyphWidth / unitsPerEm * fontSize;
        const double stretch = 100.0 * (word.box.width() + 1) / naturalWidth;
        placed += fontResource + QByteArray(" ") + pdfNumber(fontSize) + " Tf " + pdfNumber(stretch) + " Tz " +
                    pdfNumber(matrix.m11()) + ' ' + pdfNumber(matrix.m12()) + ' ' + pdfNumber(matrix.m21()) + ' ' +
                    pdfNumber(matrix.m22()) + ' ' + pdfNumber(matrix.dx()) + ' ' + pdfNumber(matrix.dy()) + " Tm <" +
                    codes.codesOf(text) + "> Tj\n";
    }
    return placed.isEmpty() ? QByteArray() : "q BT 3 Tr\n" + placed + "ET Q\n";
}

} // namespace

QByteArray TextLayer::added(const QByteArray &pdf, const std::vector<PageWords> &pages)
{
    try {
        const std::unique_ptr<QPDF> document = QpdfFile::open(pdf, QStringLiteral("stored PDF"));
        std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(*document).getAllPages();
        CharacterCodes codes;
        std::vector<std::pair<QPDFPageObjectHelper, QByteArray>> layered;
        for (const PageWords &words : pages) {
            if (words.page < 0 || std::size_t(words.page) >= all.size() || words.imageSize.isEmpty())
                continue;
            QPDFPageObjectHelper &page = all[std::size_t(words.page)];
            if (!isPicturePage(page))
                continue;
            const QTransform toPage = unturned(words.turned, words.imageSize) * imageToPage(page, words.imageSize);
            QByteArray contents = layerContents(words, toPage, codes);
            if (!contents.isEmpty())
                layered.emplace_back(page, std::move(contents));
        }
        if (layered.empty())
            return {};
        const QPDFObjectHandle font = layerFont(*document, codes);
        for (auto &[page, contents] : layered) {
            page.addPageContents(compressedStream(*document, contents), false);
            QPDFObjectHandle resources = page.getAttribute("/Resources", true);
            QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
            fonts.replaceKey(fontResource, font);
            resources.replaceKey("/Font", fonts);
        }
        QPDFWriter writer(*document);
        writer.setOutputMemory();
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.write();
        const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char *>(written->getBuffer()), qsizetype(written->getSize()));
    } catch (const PdfError &) {
        throw;
    } catch (const std::exception &e) {
        throw PdfError(QStringLiteral("The text layer could not be added: %1").arg(QString::fromStdString(e.what())));
    }
}

} // namespace filora
