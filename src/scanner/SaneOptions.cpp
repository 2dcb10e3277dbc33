/*
 * Translates between a SANE device's options and the program's sources, modes and resolutions.
 * readOffer() finds the options by name and records, beside each mode offered, the device's own
 * mode string and depth. apply() fits a request to that offer and writes the result through set(),
 * which converts text to the type the option's descriptor asks for. Options are looked up anew for
 * every access, because setting one can change the numbers, limits or availability of others.
 */
#include "scanner/SaneOptions.h"

#include "core/Logging.h"
#include "scanner/SaneStatus.h"
#include "scanner/ScanError.h"

#include <QStringList>

#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace filora {

namespace {

// SANE's fixed-point numbers have 16 fractional bits: 98304 is 1.5.
double unfix(SANE_Word value)
{
    return value / 65536.0;
}

SANE_Word fix(double value)
{
    // Rounded, not cut off: 0.1 gives 6553.6 and is stored as 6554.
    return static_cast<SANE_Word>(std::lround(value * 65536.0));
}

QString text(SANE_String_Const s)
{
    return s ? QString::fromUtf8(s).trimmed() : QString();
}

// A device option found by its SANE name.
struct Option
{
    SANE_Int number = 0;
    const SANE_Option_Descriptor *descriptor = nullptr;

    explicit operator bool() const { return descriptor != nullptr; }
    // Active in the device's present state and settable by software; a hardware switch, for
    // example, is not.
    bool usable() const
    {
        return descriptor && SANE_OPTION_IS_ACTIVE(descriptor->cap) && SANE_OPTION_IS_SETTABLE(descriptor->cap);
    }
    // True for one word rather than an array, so a single SANE_Word is room enough for the value.
    // Needs a found option: the descriptor is not checked here.
    bool single() const { return descriptor->size <= static_cast<SANE_Int>(sizeof(SANE_Word)); }
};

// Option 0 holds the number of options, itself included, so the search runs from 1 to count - 1.
// Descriptors without a name are passed over. An Option that tests false means not found.
Option findOption(SANE_Handle handle, const char *name)
{
    SANE_Int count = 0;
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return {};
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(handle, i);
        if (d && d->name && std::strcmp(d->name, name) == 0)
            return {i, d};
    }
    return {};
}

QStringList stringChoices(const Option &option)
{
    QStringList choices;
    if (!option.usable() || option.descriptor->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return choices;
    // The list ends with a null pointer.
    for (const SANE_String_Const *s = option.descriptor->constraint.string_list; *s; ++s)
        choices << text(*s);
    return choices;
}

double numberOf(const Option &option, SANE_Word word)
{
    return option.descriptor->type == SANE_TYPE_FIXED ? unfix(word) : word;
}

// The whole numbers an option accepts; for a range, the usual ones within it.
QList<int> numberChoices(const Option &option)
{
    QList<int> choices;
    if (!option.usable() || !option.single())
        return choices;
    const SANE_Option_Descriptor *d = option.descriptor;
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word *list = d->constraint.word_list;
        // The first word of the list is its length, and the values follow from index 1.
        for (SANE_Word i = 1; i <= list[0]; ++i) {
            // Fractional values can round to the same number: 99.6 and 100.2 are offered once, as
            // 100.
            const int value = static_cast<int>(std::lround(numberOf(option, list[i])));
            if (value > 0 && !choices.contains(value))
                choices << value;
        }
        std::sort(choices.begin(), choices.end());
    } else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
        const double low = numberOf(option, d->constraint.range->min);
        const double high = numberOf(option, d->constraint.range->max);
        // A range of 50 to 600 offers 75 up to 600. One that holds none of these, such as 2000 to
        // 4800, offers its upper end alone.
        for (const int usual : {75, 100, 150, 200, 300, 400, 600, 1200})
            if (usual >= low && usual <= high)
                choices << usual;
        if (choices.isEmpty() && high >= 1)
            choices << static_cast<int>(std::lround(high));
    }
    return choices;
}

void check(SANE_Status status)
{
    if (status != SANE_STATUS_GOOD) {
        qCInfo(scannerLog) << "SANE status" << sane_strstatus(status);
        throw ScanError(saneStatusMessage(status));
    }
}

// Goes by words within the device's mode name, and the order of the tests matters. "Color Lineart"
// has to meet the line-art test before the plain colour one, or it would pass as Colour; it gives
// no mode. "Black & White" gives LineArt, "24bit Color" Colour and "True Gray" Grey.
std::optional<ScanMode> classify(const QString &deviceMode)
{
    const QString m = deviceMode.toLower();
    // Dithered and colour line-art modes are none of ours.
    if (m.contains(QLatin1String("halftone")) || m.contains(QLatin1String("dither")))
        return std::nullopt;
    const bool colour = m.contains(QLatin1String("color")) || m.contains(QLatin1String("colour"));
    if (m.contains(QLatin1String("lineart")) || m.contains(QLatin1String("line art")) ||
        m.contains(QLatin1String("binary")) || m.contains(QLatin1String("black")))
        return colour ? std::nullopt : std::optional(ScanMode::LineArt);
    if (colour)
        return ScanMode::Colour;
    if (m.contains(QLatin1String("gray")) || m.contains(QLatin1String("grey")))
        return ScanMode::Grey;
    return std::nullopt;
}

} // namespace

SaneOptions::SaneOptions(SANE_Handle handle)
    : m_handle(handle)
{
}

ScanOffer SaneOptions::readOffer(QList<ModeSetting> *modes) const
{
    ScanOffer offer;
    offer.sources = stringChoices(findOption(m_handle, SANE_NAME_SCAN_SOURCE));
    const QList<int> depths = numberChoices(findOption(m_handle, SANE_NAME_BIT_DEPTH));
    // Grey and colour are asked for at 8 bits where the device lists that depth; 0 leaves the
    // depth alone.
    const int multiBit = depths.contains(8) ? 8 : 0;
    for (const QString &deviceMode : stringChoices(findOption(m_handle, SANE_NAME_SCAN_MODE))) {
        const std::optional<ScanMode> mode = classify(deviceMode);
        // The first device mode of a kind wins: after "Gray", a "True Gray" is skipped. Each of
        // our modes therefore has at most one setting.
        if (!mode || offer.modes.contains(*mode))
            continue;
        offer.modes << *mode;
        *modes << ModeSetting{*mode, deviceMode, *mode == ScanMode::LineArt ? 0 : multiBit};
    }
    // Devices without a line-art mode (SANE's test device among them) give it as 1-bit grey.
    if (!offer.modes.contains(ScanMode::LineArt) && depths.contains(1)) {
        // Needs a grey mode to borrow; without one, line art is not offered.
        const auto grey = std::find_if(modes->cbegin(), modes->cend(),
                                       [](const ModeSetting &s) { return s.mode == ScanMode::Grey; });
        if (grey != modes->cend()) {
            const ModeSetting lineArt{ScanMode::LineArt, grey->deviceMode, 1};
            offer.modes << lineArt.mode;
            *modes << lineArt;
        }
    }
    offer.resolutions = numberChoices(findOption(m_handle, SANE_NAME_SCAN_RESOLUTION));
    return offer;
}

ScanOffer SaneOptions::offer() const
{
    QList<ModeSetting> modes;
    return readOffer(&modes);
}

// Writes the options in the order source, mode, depth, resolution and stops at the first refusal,
// with those before it already set. An option for which the offer lists nothing is left as the
// device has it.
ScanSettings SaneOptions::apply(const ScanSettings &wanted) const
{
    QList<ModeSetting> modes;
    const ScanOffer offer = readOffer(&modes);
    const ScanSettings settings = fitted(wanted, offer);
    // The source first: it can change what the other options allow.
    if (!offer.sources.isEmpty())
        check(set(SANE_NAME_SCAN_SOURCE, settings.source));
    for (const ModeSetting &m : std::as_const(modes)) {
        if (m.mode != settings.mode)
            continue;
        // The mode goes before the depth, since it can decide which depths the device accepts.
        check(set(SANE_NAME_SCAN_MODE, m.deviceMode));
        if (m.depth > 0)
            check(set(SANE_NAME_BIT_DEPTH, QString::number(m.depth)));
    }
    if (!offer.resolutions.isEmpty())
        check(set(SANE_NAME_SCAN_RESOLUTION, QString::number(settings.resolution)));
    return settings;
}

// Asks only that the option is active, not settable, so a value the device merely reports can be
// read too.
std::optional<double> SaneOptions::number(const char *name) const
{
    const Option option = findOption(m_handle, name);
    if (!option || !SANE_OPTION_IS_ACTIVE(option.descriptor->cap) || !option.single() ||
        (option.descriptor->type != SANE_TYPE_INT && option.descriptor->type != SANE_TYPE_FIXED))
        return std::nullopt;
    SANE_Word word = 0;
    if (sane_control_option(m_handle, option.number, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    return numberOf(option, word);
}

// Sets nothing when the text does not suit the option's type. An absent option gives UNSUPPORTED,
// an inactive or read-only one INVAL.
SANE_Status SaneOptions::set(const char *name, const QString &value) const
{
    const Option option = findOption(m_handle, name);
    if (!option)
        return SANE_STATUS_UNSUPPORTED;
    if (!option.usable())
        return SANE_STATUS_INVAL;
    const SANE_Option_Descriptor *d = option.descriptor;
    // Receives SANE's flags, such as that the value was rounded. They are not passed on, so a
    // caller that needs the exact value reads it back with number().
    SANE_Int info = 0;
    switch (d->type) {
    case SANE_TYPE_BOOL: {
        static const QStringList yes{QStringLiteral("yes"), QStringLiteral("true"), QStringLiteral("1")};
        static const QStringList no{QStringLiteral("no"), QStringLiteral("false"), QStringLiteral("0")};
        const QString word = value.trimmed().toLower();
        if (!yes.contains(word) && !no.contains(word))
            return SANE_STATUS_INVAL;
        SANE_Bool flag = yes.contains(word) ? SANE_TRUE : SANE_FALSE;
        return sane_control_option(m_handle, option.number, SANE_ACTION_SET_VALUE, &flag, &info);
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (!ok || !option.single())
            return SANE_STATUS_INVAL;
        // "150.5" becomes 9863168 for a fixed-point option and 151 for a whole-number one.
        SANE_Word word = d->type == SANE_TYPE_FIXED ? fix(number) : static_cast<SANE_Word>(std::lround(number));
        return sane_control_option(m_handle, option.number, SANE_ACTION_SET_VALUE, &word, &info);
    }
    case SANE_TYPE_STRING: {
        const QByteArray bytes = value.toUtf8();
        // The size counts the terminating null: "Flatbed" takes 7 bytes and needs a size of at
        // least 8.
        if (bytes.size() >= d->size)
            return SANE_STATUS_INVAL;
        // As large as the descriptor says, not just as the text, because a backend may write the
        // value it chose back into it.
        QByteArray buffer(d->size, '\0');
        std::memcpy(buffer.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return sane_control_option(m_handle, option.number, SANE_ACTION_SET_VALUE, buffer.data(), &info);
    }
    // Pressing a button takes no value; the text is ignored.
    case SANE_TYPE_BUTTON:
        return sane_control_option(m_handle, option.number, SANE_ACTION_SET_VALUE, nullptr, &info);
    case SANE_TYPE_GROUP:
        break;
    }
    return SANE_STATUS_INVAL;
}

} // namespace filora
