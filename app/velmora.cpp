// The program: the units start in dependency order, the main window runs
// until it closes, and the units finish in reverse order.
#include "app/adsf.h"
#include "app/identity.h"
#include "platform/forms/application.h"
#include "shared/com_init.h"
#include "streams/ADSUtils.h"

namespace {

// The shared units (COM for this thread), then the enumeration's binding of
// the find-stream functions; released in reverse when the program ends.
class UnitLifetime {
public:
    UnitLifetime()
    {
        shared::InitializeCom();
        ads::BindStreamFunctions();
    }
    ~UnitLifetime()
    {
        ads::ReleaseStreamFunctions();
        shared::UninitializeCom();
    }
    UnitLifetime(const UnitLifetime&) = delete;
    UnitLifetime& operator=(const UnitLifetime&) = delete;
};

} // namespace

int main(int argc, char** argv)
{
    const UnitLifetime units;
    forms::TApplication application(argc, argv);
    app::SetApplicationIdentity();
    app::TADSForm ADSForm;
    return application.Run(ADSForm);
}
