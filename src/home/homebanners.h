#pragma once

#include <QWidget>

class ElidedLabel;
class MailStore;
class QLabel;
class QPushButton;

// The line under the top bar while the store talks to a legacy service
// origin, with the way over to the production service.
class LegacyBanner : public QWidget
{
    Q_OBJECT
public:
    LegacyBanner(MailStore *store, QWidget *parent = nullptr);
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MailStore *m_store;
    QLabel *m_text;
    QPushButton *m_switch;
};

// The status strip: the store's status message, until the store clears it.
class StatusStrip : public QWidget
{
    Q_OBJECT
public:
    StatusStrip(MailStore *store, QWidget *parent = nullptr);
    void refresh();
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MailStore *m_store;
    QLabel *m_text;
};
