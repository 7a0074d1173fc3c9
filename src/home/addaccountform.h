#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

// Pieces of the add-account dialog's pages.

// A provider chip: a round badge with the name's first letter, then the name.
class ProviderChip : public QAbstractButton
{
    Q_OBJECT
public:
    ProviderChip(const QString &name, const QColor &colour, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor m_colour;
};

struct ProviderChoice
{
    const char *name;
    const char *tooltip;
    const char *colour;
    const char *fill; // what the address field gets
};
// Outlook, Gmail, iCloud, Yahoo and Other, in that order.
const QList<ProviderChoice> &providerChoices();

// The tinted advice box of the password page, with its optional link button.
class HelpBox : public QFrame
{
    Q_OBJECT
public:
    explicit HelpBox(QWidget *parent = nullptr);
    void setHelp(const QString &text, const QString &address);
    QPushButton *linkButton() const { return m_link; }

Q_SIGNALS:
    void linkClicked(const QString &address);

private:
    QLabel *m_text = nullptr;
    QPushButton *m_link = nullptr;
    QString m_address;
};

// A page title (19 px, bold) and its muted line below.
QWidget *pageTitle(const QString &title, const QString &line, QWidget *parent, QLabel **titleLabel = nullptr);

// An eye for the password field's show button; crossed out while the password shows.
QIcon eyeIcon(bool crossed, const QColor &colour);
