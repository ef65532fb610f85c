#include "app/startup.h"

#include "app/adsf.h"
#include "app/identity.h"
#include "platform/forms/application.h"
#include "shared/com_init.h"
#include "streams/ADSUtils.h"

namespace app {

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

int RunVelmora(int argc, char** argv, const std::function<void(forms::TApplication&)>& whenShown)
{
    const UnitLifetime units;
    forms::TApplication application(argc, argv);
    SetApplicationIdentity();
    TADSForm ADSForm;
    if (!whenShown)
        return application.Run(ADSForm);
    return application.Run(ADSForm, [&] { whenShown(application); });
}

} // namespace app
