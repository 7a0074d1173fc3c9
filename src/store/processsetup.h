#pragma once

// Process-wide settings for a program that shows Pellmora's windows; called
// first thing in main(), before the application object exists.
void prepareProcess();
