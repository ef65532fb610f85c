// Names for screen readers that no label before a control gives it: set
// through the system's accessibility service (oleacc's IAccPropServices)
// once a screen reader first asks for the control (WM_GETOBJECT), so that
// a program no one reads loads nothing for it, and a system without the
// service still runs the program, its controls unnamed.
#include "platform/forms/win/native.h"
#include "platform/wide.h"

// The service's class, interface and property ids are defined here.
#include <initguid.h>

#include <oleacc.h>

namespace forms::win {

namespace {

// The service, or null where COM or oleacc is missing. Made for each use:
// COM may be ended before the windows are.
IAccPropServices* NewService()
{
    IAccPropServices* service = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void**>(&service))))
        return nullptr;
    return service;
}

void GiveName(TNativeControl& control)
{
    IAccPropServices* service = NewService();
    if (!service)
        return;
    if (SUCCEEDED(service->SetHwndPropStr(control.Handle, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                          PROPID_ACC_NAME, platform::Wide(control.AccessibleName))))
        control.Named = true;
    service->Release();
}

} // namespace

void SetAccessibleName(TNativeControl& control, const std::u16string& name)
{
    control.AccessibleName = name;
    control.HasAccessibleName = true;
    if (control.Asked)
        GiveName(control);
}

void AccessibleNameAsked(TNativeControl& control)
{
    if (control.Asked)
        return;
    control.Asked = true;
    if (control.HasAccessibleName)
        GiveName(control);
}

void ClearAccessibleName(TNativeControl& control)
{
    if (!control.Named)
        return;
    if (IAccPropServices* service = NewService()) {
        service->ClearHwndProps(control.Handle, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &PROPID_ACC_NAME, 1);
        service->Release();
    }
    control.Named = false;
}

} // namespace forms::win
