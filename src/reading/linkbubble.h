#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

// Where the hovered link of a body really goes, in a small bubble at the
// bottom of the body as browsers show it: the host in bold. Painted, never
// markup: the address comes from the mail.
class LinkBubble : public QWidget
{
    Q_OBJECT
public:
    explicit LinkBubble(QWidget *parent);

    // An empty or unusable address hides the bubble.
    void showAddress(const QUrl &url);
    QString text() const { return m_before + m_host + m_after; }
    QString host() const { return m_host; }
    // Scheme and user part, host, the rest, as they fit the bubble's width.
    QStringList shownParts() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QString m_before; // scheme and user part
    QString m_host;
    QString m_after;  // port, path, query, fragment
};

// A URL's text without controls or direction marks, which could make one
// address read as another.
QString readableAddressPart(const QString &text);
