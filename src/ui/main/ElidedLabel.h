#pragma once

#include <QLabel>
#include <QString>

namespace filora {

// A one-line label that shows as much of its text as fits, ending in an ellipsis, with the
// whole text as its tooltip; it never makes its window wider.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_fullText;
};

} // namespace filora
