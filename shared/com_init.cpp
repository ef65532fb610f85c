#include "shared/com_init.h"

#include "platform/shell.h"

namespace shared {

namespace {
// Only a successful initialization is balanced by an uninitialization.
bool comInitialized = false;
} // namespace

void InitializeCom()
{
    if (!comInitialized)
        comInitialized = SUCCEEDED(CoInitialize(nullptr));
}

void UninitializeCom()
{
    if (comInitialized)
        CoUninitialize();
    comInitialized = false;
}

} // namespace shared
