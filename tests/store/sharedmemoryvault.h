#pragma once

#include "memoryvault.h"
#include "sharedvault.h"

// A test's secure store that a message window's store can share, as the
// platform keychain is shared.
class SharedMemoryVault : public MemoryVault, public SharedVault
{
public:
    using MemoryVault::MemoryVault;
    std::unique_ptr<Vault> sibling() const override { return std::make_unique<SharedMemoryVault>(entries()); }
};
