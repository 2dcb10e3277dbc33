/*
 * Translates typed settings to and from the texts of elements in the in-memory preferences
 * document. Simple settings go through value() and setValue(), which look up the element name in
 * the key table; the ticked tags and the window positions use elements whose names are built at
 * run time. load() must run before the file's values can be seen, and setters change only the
 * document until save() writes it whole. Typed readers check the stored text and answer with a
 * default, none or an empty list when it does not fit.
 */
#include "settings/Settings.h"

#include "core/DateNumber.h"

#include <QDir>
#include <QHash>
#include <QStringList>

#include <array>
#include <cmath>

namespace filora {

namespace {

// One row of the key table: the root element a key is stored in and the text that stands in for a
// missing or empty one.
struct KeyEntry
{
    Settings::Key key;
    const char *element;
    const char *fallback;
};

// Every element the settings keep at the root, with the value a missing or empty one stands for.
constexpr std::array keyTable = {
    KeyEntry{Settings::Key::DataFolder, "dblocation", ""},
    KeyEntry{Settings::Key::HelpHost, "helphost", "https://filora.example.org"},
    KeyEntry{Settings::Key::DoubleClick, "DoubleClick", ""},
    KeyEntry{Settings::Key::RetainTags, "retaintags", "0"},
    KeyEntry{Settings::Key::AllDates, "chkDates", "0"},
    KeyEntry{Settings::Key::FilterFrom, "dtFrom", ""},
    KeyEntry{Settings::Key::FilterTo, "dtTo", ""},
    KeyEntry{Settings::Key::FilterWords, "filterWords", ""},
    KeyEntry{Settings::Key::FilterMatch, "filterMatch", "any"},
    KeyEntry{Settings::Key::ResultsColumns, "resultsColumns", ""},
    KeyEntry{Settings::Key::AddPages, "addpages", "0"},
    KeyEntry{Settings::Key::PreviewShown, "previewPane", "1"},
    KeyEntry{Settings::Key::PreviewWidth, "previewWidth", ""},
    KeyEntry{Settings::Key::OcrLanguages, "ocrlanguages", ""},
    KeyEntry{Settings::Key::LastBackup, "lastBackup", ""},
    KeyEntry{Settings::Key::BackupTarget, "backupTarget", ""},
    KeyEntry{Settings::Key::TagsOrder, "tagsOrder", "name ascending"},
};

// Searches the table row by row. Every Key needs a row there: a key without one reaches
// Q_UNREACHABLE(), which is undefined behaviour, so a new key and its row must be added together.
const KeyEntry &entry(Settings::Key key)
{
    for (const KeyEntry &e : keyTable)
        if (e.key == key)
            return e;
    Q_UNREACHABLE();
}

const QString tagProfilesTag = QStringLiteral("tagprofiles");
const QString loadFilterTag = QStringLiteral("filoraloadfilter");
const QString tagPrefix = QStringLiteral("Tag");

// The stored spelling of an action, used for writing and, in doubleClickAction(), for recognising
// it again. Changing a word here makes files that hold the old one read as not chosen.
QString doubleClickText(DoubleClickAction action)
{
    switch (action) {
    case DoubleClickAction::Open:
        return QStringLiteral("Open");
    case DoubleClickAction::Locate:
        return QStringLiteral("Locate");
    case DoubleClickAction::Edit:
        break;
    }
    return QStringLiteral("Edit");
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Any number other than 1 counts as off, so a stored "2" is off just like "0".
bool isOn(const QString &stored)
{
    return leadingNumber(stored) == 1;
}

// A stored date number: whole days from a number of its leading digits, none for a number
// below 10 or past the last day of the year 9999 (the date pickers' own range).
std::optional<QDate> storedDate(const QString &stored)
{
    const double number = leadingNumber(stored);
    // The range is checked before the cast below, because converting a double too large for qint64
    // is undefined.
    if (number < 10 || number > static_cast<double>(dateNumber(QDate(9999, 12, 31))))
        return std::nullopt;
    const QDate date = dateFromNumber(static_cast<qint64>(std::floor(number)));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// A missing or invalid date becomes an empty text, which clears an earlier stored date instead of
// leaving it in place.
QString dateText(const std::optional<QDate> &date)
{
    return date && date->isValid() ? QString::number(dateNumber(*date)) : QString();
}

// The tag a filter element is named after ("Tag5001"); none for any other name.
std::optional<qint32> tagOfElement(const QString &name)
{
    if (!name.startsWith(tagPrefix))
        return std::nullopt;
    bool ok = false;
    const qint32 tag = name.mid(tagPrefix.size()).toInt(&ok);
    // Only the name the tag itself makes: "Tag05001" and "Tag+5001" belong to no tag.
    if (!ok || tagPrefix + QString::number(tag) != name)
        return std::nullopt;
    return tag;
}

} // namespace

// Only works out the path; the document stays empty until load() or a setter fills it.
Settings::Settings(const QString &folder)
    : m_path(QDir(folder).filePath(QLatin1String(PreferencesFile::fileName)))
{
}

QString Settings::elementName(Key key)
{
    return QLatin1String(entry(key).element);
}

QString Settings::defaultValue(Key key)
{
    return QLatin1String(entry(key).fallback);
}

// read() also fills the problem text and the path of the damaged copy, which the accessors hand
// out afterwards. The switch has no default, so a compiler can warn when a new status is not
// mapped.
Settings::LoadResult Settings::load()
{
    switch (m_file.read(m_path, &m_loadProblem, &m_damagedCopy)) {
    case PreferencesFile::Status::Missing:
        return LoadResult::Missing;
    case PreferencesFile::Status::Empty:
        return LoadResult::Empty;
    case PreferencesFile::Status::Damaged:
        return LoadResult::Damaged;
    case PreferencesFile::Status::Unreadable:
        return LoadResult::Unreadable;
    case PreferencesFile::Status::Read:
        break;
    }
    return LoadResult::Read;
}

bool Settings::save(QString *error) const
{
    return m_file.save(m_path, error);
}

// Reads through existingRoot(), so asking for a setting does not create a root element. An empty
// stored text cannot be told from a missing one: after storing "" for FilterMatch, this returns
// "any".
QString Settings::value(Key key) const
{
    const QString stored = m_file.existingRoot().childText(elementName(key));
    return stored.isEmpty() ? defaultValue(key) : stored;
}

void Settings::setValue(Key key, const QString &value)
{
    m_file.root().setChildText(elementName(key), value);
}

QUrl Settings::webPage(const QString &path) const
{
    QString host = value(Key::HelpHost).trimmed();
    // value() replaces only an empty text; a host of nothing but spaces becomes empty through
    // trimming and needs the default here.
    if (host.isEmpty())
        host = defaultValue(Key::HelpHost);
    // The path brings its own leading slash: "example//" and "/help/index.html" join as
    // "example/help/index.html".
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    // A host typed without its scheme ("filora.example.org") still makes a web address.
    if (!host.contains(QStringLiteral("://")))
        host.prepend(QStringLiteral("https://"));
    return QUrl(host + path);
}

// Compares the whole text with its case, so "edit" or an empty text gives none.
std::optional<DoubleClickAction> Settings::doubleClickAction() const
{
    const QString stored = value(Key::DoubleClick);
    for (const DoubleClickAction action : {DoubleClickAction::Edit, DoubleClickAction::Open, DoubleClickAction::Locate})
        if (stored == doubleClickText(action))
            return action;
    return std::nullopt;
}

void Settings::setDoubleClickAction(DoubleClickAction action)
{
    setValue(Key::DoubleClick, doubleClickText(action));
}

bool Settings::retainTags() const
{
    return isOn(value(Key::RetainTags));
}

void Settings::setRetainTags(bool retain)
{
    setValue(Key::RetainTags, flagText(retain));
}

bool Settings::addPages() const
{
    return isOn(value(Key::AddPages));
}

void Settings::setAddPages(bool add)
{
    setValue(Key::AddPages, flagText(add));
}

SavedFilter Settings::filter() const
{
    SavedFilter filter;
    filter.allDates = isOn(value(Key::AllDates));
    filter.from = storedDate(value(Key::FilterFrom));
    filter.to = storedDate(value(Key::FilterTo));
    filter.words = value(Key::FilterWords);
    filter.match = tagMatchNamed(value(Key::FilterMatch)).value_or(TagMatch::Any);
    // The first element of a name is the one that counts, as it was when the filter was stored.
    QSet<QString> seen;
    // Null views pass through the chain: a file without either element yields an empty list and no
    // ticked tags.
    for (const PrefsElement &element : m_file.existingRoot().child(tagProfilesTag).child(loadFilterTag).childElements()) {
        const QString name = element.name();
        if (seen.contains(name))
            continue;
        // Remembered before its value is looked at, so an unticked first "Tag7" also hides a later
        // ticked one.
        seen.insert(name);
        const std::optional<qint32> tag = tagOfElement(name);
        if (tag && element.text() == QLatin1String("1"))
            filter.tags.insert(*tag);
    }
    return filter;
}

// Updates the document only; save() has to follow. Known tags are written as "1" or "0", while
// elements of tags outside `knownTags` keep what they hold, and a ticked tag missing from that
// list is not stored.
void Settings::setFilter(const SavedFilter &filter, const QList<qint32> &knownTags)
{
    setValue(Key::AllDates, flagText(filter.allDates));
    setValue(Key::FilterFrom, dateText(filter.from));
    setValue(Key::FilterTo, dateText(filter.to));
    // A filter never searched by words, nor by another match than any, leaves the file as earlier
    // versions wrote it.
    if (!filter.words.isEmpty() || m_file.existingRoot().hasChild(elementName(Key::FilterWords)))
        setValue(Key::FilterWords, filter.words);
    // Once the element exists it is rewritten even for the default; otherwise a stored "all" would
    // come back after the user returned to "any". The words above follow the same rule, so
    // clearing them takes effect.
    if (filter.match != TagMatch::Any || m_file.existingRoot().hasChild(elementName(Key::FilterMatch)))
        setValue(Key::FilterMatch, tagMatchName(filter.match));
    PrefsElement stored = m_file.root().findOrAddChild(tagProfilesTag).findOrAddChild(loadFilterTag);
    // Indexes the elements once instead of searching the siblings for each tag. The first of
    // several with one name is kept, the same one filter() reads.
    QHash<QString, PrefsElement> elements;
    for (const PrefsElement &element : stored.childElements())
        if (!elements.contains(element.name()))
            elements.insert(element.name(), element);
    for (const qint32 tag : knownTags) {
        const QString name = tagPrefix + QString::number(tag);
        auto found = elements.find(name);
        // The new element joins the index too, so a tag listed twice is written twice to one
        // element rather than added twice.
        if (found == elements.end())
            found = elements.insert(name, stored.addChild(name));
        found->setText(flagText(filter.tags.contains(tag)));
    }
}

// "deu+eng" gives two names. Skipping empty parts matters for an empty text, which would otherwise
// give a list holding one empty name.
QStringList Settings::ocrLanguages() const
{
    return value(Key::OcrLanguages).split(QLatin1Char('+'), Qt::SkipEmptyParts);
}

void Settings::setOcrLanguages(const QStringList &languages)
{
    setValue(Key::OcrLanguages, languages.join(QLatin1Char('+')));
}

QList<int> Settings::resultsColumns() const
{
    // Empty parts are kept here: "90," splits into two, and the empty second one then fails the
    // number check. An empty text gives one part and so no widths.
    const QStringList parts = value(Key::ResultsColumns).split(QLatin1Char(','));
    if (parts.size() != 2)
        return {};
    QList<int> widths;
    for (const QString &part : parts) {
        bool ok = false;
        const int width = part.trimmed().toInt(&ok);
        // A width past any screen is no width the user dragged.
        if (!ok || width <= 0 || width > 10000)
            return {};
        widths << width;
    }
    return widths;
}

// Stores the widths unchecked; resultsColumns() accepts them only as a pair, each from 1 to 10000.
// An empty list stores an empty text, which reads as none.
void Settings::setResultsColumns(const QList<int> &widths)
{
    QStringList parts;
    for (const int width : widths)
        parts << QString::number(width);
    setValue(Key::ResultsColumns, parts.join(QLatin1Char(',')));
}

bool Settings::previewShown() const
{
    return isOn(value(Key::PreviewShown));
}

void Settings::setPreviewShown(bool shown)
{
    setValue(Key::PreviewShown, flagText(shown));
}

std::optional<int> Settings::previewWidth() const
{
    bool ok = false;
    const int width = value(Key::PreviewWidth).trimmed().toInt(&ok);
    // With nothing stored the conversion of the empty text fails, so this check covers the missing
    // width as well.
    if (!ok || width <= 0 || width > 10000)
        return std::nullopt;
    return width;
}

void Settings::setPreviewWidth(int width)
{
    setValue(Key::PreviewWidth, QString::number(width));
}

std::optional<QDate> Settings::lastBackup() const
{
    return storedDate(value(Key::LastBackup));
}

QString Settings::backupTarget() const
{
    return value(Key::BackupTarget);
}

// Sets day and folder together so that they describe the same backup. An invalid day is stored as
// an empty text and reads back as none.
void Settings::setLastBackup(const QDate &day, const QString &target)
{
    setValue(Key::LastBackup, dateText(day));
    setValue(Key::BackupTarget, target);
}

namespace {

// Builds the stored form of an order, such as "documents descending". tagListOrder() compares
// against the same texts, so writing and reading cannot drift apart.
QString tagListOrderText(const TagListOrder &order)
{
    return QStringLiteral("%1 %2").arg(order.byDocuments ? QStringLiteral("documents") : QStringLiteral("name"),
                                       order.ascending ? QStringLiteral("ascending") : QStringLiteral("descending"));
}

} // namespace

TagListOrder Settings::tagListOrder() const
{
    const QString stored = value(Key::TagsOrder);
    // Tries the four possible orders by building each one's text: "documents descending" matches
    // on the last try, with byDocuments true and ascending false. A text matching none falls
    // through to the default order.
    for (const bool byDocuments : {false, true}) {
        for (const bool ascending : {true, false}) {
            const TagListOrder order{byDocuments, ascending};
            if (stored == tagListOrderText(order))
                return order;
        }
    }
    return {};
}

void Settings::setTagListOrder(const TagListOrder &order)
{
    setValue(Key::TagsOrder, tagListOrderText(order));
}

// Has no default from the key table: a missing element simply gives an empty text.
QString Settings::windowSetting(const QString &window, const QString &setting) const
{
    return m_file.existingRoot().childText(window + setting);
}

// The two parts joined become the element's tag, "frmMain" and "Top" making "frmMainTop", so
// together they must form a valid XML name; adding an element with any other name raises a
// failure.
void Settings::setWindowSetting(const QString &window, const QString &setting, const QString &value)
{
    m_file.root().setChildText(window + setting, value);
}

} // namespace filora
