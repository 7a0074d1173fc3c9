#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// Above a body whose remote pictures were held back: "Pictures are off for
// this message." with "Load pictures" and, when the sender has an address,
// "Always for <sender>".
class PicturesBanner : public QWidget
{
    Q_OBJECT
public:
    struct Handlers
    {
        std::function<void()> load;
        std::function<void(const QString &)> always; // the sender's address
    };

    PicturesBanner(Handlers handlers, QWidget *parent = nullptr);

    // The sender the "Always for" button names; empty hides that button.
    void setSender(const QString &address);
    QPushButton *loadButton() const { return m_load; }
    QPushButton *alwaysButton() const { return m_always; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Handlers m_handlers;
    QString m_sender;
    QPushButton *m_load = nullptr;
    QPushButton *m_always = nullptr;
};
