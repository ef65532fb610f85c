#include "app/startup.h"

#include "app/adsf.h"
#include "app/identity.h"
#include "platform/forms/application.h"
#include "shared/com_init.h"
#include "streams/ADSUtils.h"

namespace app {

namespace {

// The shared units (COM for this thread), then the enumeration's binding of
// the find-stream functions; released in reverse once the message loop has
// ended, before the application object and the main window end (and on
// the way out of an exception, at the latest).
class UnitLifetime {
public:
    UnitLifetime()
    {
        shared::InitializeCom();
        ads::BindStreamFunctions();
    }
    ~UnitLifetime() { Finalize(); }
    void Finalize()
    {
        if (!initialized_)
            return;
        initialized_ = false;
        ads::ReleaseStreamFunctions();
        shared::UninitializeCom();
    }
    UnitLifetime(const UnitLifetime&) = delete;
    UnitLifetime& operator=(const UnitLifetime&) = delete;

private:
    bool initialized_ = true;
};

} // namespace

int RunVelmora(int argc, char** argv, const std::function<void(forms::TApplication&)>& whenShown)
{
    UnitLifetime units;
    // The application object passes the program's name alone to the
    // toolkit: no argument (-platform, -stylesheet, ...) reaches it.
    forms::TApplication application(argc, argv);
    SetApplicationIdentity();
    TADSForm ADSForm;
    const int result = whenShown ? application.Run(ADSForm, [&] { whenShown(application); })
                                 : application.Run(ADSForm);
    units.Finalize();
    return result;
}

} // namespace app
