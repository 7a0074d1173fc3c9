#include "addressinput.h"

#include "mailstore.h"

AddressInput::AddressInput(MailStore *store, QWidget *parent)
    : QLineEdit(parent)
    , m_store(store)
{
}

AddressInput::~AddressInput() = default;
