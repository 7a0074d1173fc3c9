#pragma once

#include <QLineEdit>
#include <QPointer>

class MailStore;

// A To, Cc or Bcc field: free text of addresses separated by "," or ";",
// with up to six contacts offered below it while the caret stands at the end.
class AddressInput : public QLineEdit
{
    Q_OBJECT
public:
    explicit AddressInput(MailStore *store, QWidget *parent = nullptr);
    ~AddressInput() override;

private:
    QPointer<MailStore> m_store;
};
