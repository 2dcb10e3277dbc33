#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QDialog;
class QFrame;
class QWidget;

namespace filora {

// Names a dialog, titles it and gives it its designed size in twips: a title bar with a close
// button, no minimise, maximise or help button.
void fixDialog(QDialog *dialog, const QString &objectName, const QString &title, double widthTwips,
               double heightTwips);

// Fixes a dialog's size once its layout is built: the designed size, grown where the desktop's
// font or scale needs more room, so that no text is cut.
void fitDialog(QDialog *dialog);

// A panel shaded from a lighter to a darker tone of the desktop's window colour; its texts keep
// the desktop's window text colour, so they read in light and dark themes alike.
QFrame *gradientPanel(QWidget *parent);

// The colour that lies `share` (0 to 1) of the way from `from` to `to`.
QColor mixColours(const QColor &from, const QColor &to, double share);

// How far text of one colour stands out from a background of the other, as WCAG measures it:
// from 1 (the same) to 21 (black on white); 4.5 is readable text.
double contrastRatio(const QColor &a, const QColor &b);

// The red cross on a tag row that removes the tag from its list.
QPixmap removePixmap();

// The icon of a button that adds a tag: the desktop's own, else a green plus.
QIcon addIcon();

} // namespace filora
