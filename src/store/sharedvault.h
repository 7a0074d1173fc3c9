#pragma once

#include "vault.h"

#include <memory>

// A secure store whose entries another window's store can reach too: the
// platform keychain, or a test's shared map.
class SharedVault
{
public:
    virtual ~SharedVault() = default;
    // Another handle on the same entries.
    virtual std::unique_ptr<Vault> sibling() const = 0;
};
