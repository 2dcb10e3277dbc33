/*
 * Supplies test rows, a temporary application font and measurements taken on a live window. The
 * checks return what they found as text or names instead of failing, so the caller can compare or
 * print it. tabCycle sends real key presses and leaves the focus where they led.
 */
#include "support/WindowCheck.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

namespace filora::test {

void addFontAndScreenRows()
{
    QTest::addColumn<qreal>("fontScale");
    QTest::addColumn<QSize>("screen");
    QTest::newRow("font 1x, 800x600") << 1.0 << QSize(800, 600);
    QTest::newRow("font 1x, 1280x1024") << 1.0 << QSize(1280, 1024);
    QTest::newRow("font 1x, 1920x1080") << 1.0 << QSize(1920, 1080);
    QTest::newRow("font 1.5x, 1280x1024") << 1.5 << QSize(1280, 1024);
    QTest::newRow("font 2x, 1920x1080") << 2.0 << QSize(1920, 1080);
}

ScaledApplicationFont::ScaledApplicationFont(qreal scale)
    : m_before(QApplication::font())
{
    QFont scaled = m_before;
    // Needs a font sized in points: pointSizeF() is -1 for one sized in pixels.
    scaled.setPointSizeF(m_before.pointSizeF() * scale);
    QApplication::setFont(scaled);
}

ScaledApplicationFont::~ScaledApplicationFont()
{
    QApplication::setFont(m_before);
}

QRect placeIn(const QWidget *window, const QWidget *control)
{
    return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
}

QStringList cutWrappedTexts(const QWidget *window)
{
    QStringList problems;
    for (const QLabel *label : window->findChildren<const QLabel *>()) {
        // isVisibleTo() asks whether the label would show along with the window, so the window
        // itself need not be shown.
        if (!label->wordWrap() || !label->isVisibleTo(window))
            continue;
        const int needed = label->heightForWidth(label->width());
        if (label->height() < needed)
            problems << QStringLiteral("QLabel %1 is %2 high but its text needs %3")
                            .arg(label->objectName())
                            .arg(label->height())
                            .arg(needed);
    }
    return problems;
}

QStringList tabCycle(int limit)
{
    const QWidget *start = QApplication::focusWidget();
    QStringList names;
    for (int pressed = 0; pressed < limit && start; ++pressed) {
        // The focus widget is asked for anew at each press, since the last press moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QWidget *focus = QApplication::focusWidget();
        names << (focus ? focus->objectName() : QStringLiteral("(no focus)"));
        // With a single tab stop the first press comes back to the start, so the list holds just
        // that name.
        if (!focus || focus == start)
            break;
    }
    return names;
}

} // namespace filora::test
