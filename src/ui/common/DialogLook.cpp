/*
 * Gives dialogs a common frame, size and shading, and supplies colour arithmetic and two small
 * drawn images. A dialog calls fixDialog() first, then builds its layout, then calls fitDialog(),
 * which starts from the size that fixDialog() set. The gradient panel gets both its tones from
 * mixColours(), and the cross and the plus are drawn by strokes().
 */
#include "ui/common/DialogLook.h"

#include "ui/common/Twips.h"

#include <QDialog>
#include <QFrame>
#include <QLayout>
#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace filora {

namespace {

QPixmap strokes(const QColor &colour, std::initializer_list<QLineF> lines)
{
    QPixmap pixmap(16, 16);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
    for (const QLineF &line : lines)
        painter.drawLine(line);
    return pixmap;
}

// Paints its gradient from the palette it has at the time, so it follows a change of theme.
class GradientPanel : public QFrame
{
public:
    explicit GradientPanel(QWidget *parent)
        : QFrame(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QColor window = palette().color(QPalette::Window);
        QLinearGradient gradient(0, 0, 0, 1);
        // In object mode the coordinates 0 to 1 span the filled area, so the gradient fits any
        // panel height. A window grey of 200 becomes about 205 at the top and 184 at the bottom.
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, mixColours(window, Qt::white, 0.1));
        gradient.setColorAt(1, mixColours(window, Qt::black, 0.08));
        // The temporary painter ends with this statement, before QFrame::paintEvent() opens its
        // own; a widget allows one active painter at a time.
        QPainter(this).fillRect(rect(), gradient);
        QFrame::paintEvent(event);
    }
};

} // namespace

void fixDialog(QDialog *dialog, const QString &objectName, const QString &title, double widthTwips,
               double heightTwips)
{
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    // Changing the flags hides a visible window, so this belongs before the dialog is shown.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog->resize(twips::toPixels(widthTwips), twips::toPixels(heightTwips));
}

void fitDialog(QDialog *dialog)
{
    // Takes the larger value in each direction. A 367 by 367 dialog with a minimum of 320 by 300
    // keeps its size here; if its wrapped texts need 410 at width 367, the height then grows to
    // 410.
    QSize size = dialog->size().expandedTo(dialog->minimumSizeHint());
    // A minimum counts a wrapped text as one line; at the width it gets it may need more.
    if (const QLayout *layout = dialog->layout(); layout && layout->hasHeightForWidth())
        size.setHeight(std::max(size.height(), layout->totalHeightForWidth(size.width())));
    dialog->setFixedSize(size);
}

QFrame *gradientPanel(QWidget *parent)
{
    return new GradientPanel(parent);
}

QColor mixColours(const QColor &from, const QColor &to, double share)
{
    // Each channel moves in a straight line: from 0.2 to 1.0 with a share of 0.25 gives 0.4. Alpha
    // is mixed in the same way.
    const auto mix = [share](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
}

double contrastRatio(const QColor &a, const QColor &b)
{
    // Undoes the sRGB curve for each channel, then weighs green most and blue least. Alpha is
    // ignored.
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White on a
    // grey of 128 gives 1.05 / 0.266, about 3.9.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPixmap removePixmap()
{
    return strokes(QColor(204, 0, 0), {QLineF(4, 4, 12, 12), QLineF(12, 4, 4, 12)});
}

QIcon addIcon()
{
    // The green plus is drawn on each call, even when the theme has its own icon, because it is
    // passed as an argument.
    return QIcon::fromTheme(QStringLiteral("list-add"),
                            QIcon(strokes(QColor(20, 130, 40), {QLineF(8, 3, 8, 13), QLineF(3, 8, 13, 8)})));
}

} // namespace filora
