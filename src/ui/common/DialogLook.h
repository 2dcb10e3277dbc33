#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

class QDialog;
class QFrame;
class QWidget;

namespace filora {

// Names a dialog, titles it and fixes its size in twips: a title bar with a close button, no
// minimise, maximise or help button.
void fixDialog(QDialog *dialog, const QString &objectName, const QString &title, double widthTwips,
               double heightTwips);

// A panel shaded from white at the top to light grey at the bottom; its texts stay black on
// every desktop theme.
QFrame *gradientPanel(QWidget *parent);

// The red cross on a tag row that removes the tag from its list.
QPixmap removePixmap();

// The icon of a button that adds a tag: the desktop's own, else a green plus.
QIcon addIcon();

} // namespace filora
