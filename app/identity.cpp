#include "app/identity.h"

#include "platform/forms/application.h"

namespace app {

// A title bar needs no more than 64 pixels; a larger image only slows the
// start, as it is decoded here.
void SetApplicationIdentity()
{
    forms::TApplication::SetIdentity(ApplicationName, ApplicationVersion, ApplicationIcon);
}

} // namespace app
