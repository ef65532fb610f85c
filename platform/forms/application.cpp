// What every backend's application shares: the command line kept from the
// toolkit, and the default report's text.
#include "platform/forms/application.h"

#include "platform/forms/backend.h"
#include "platform/runtime/exceptions.h"

namespace forms {

// Each call is passed on to the backend, which creates, runs and destroys the native object;
// TApplication only owns it, through native_, whose deleter hands it back here.
void TNativeApplicationDeleter::operator()(TNativeApplication* native) const { backend::DestroyApplication(native); }

TApplication::TApplication(int argc, char** argv)
{
    // Writable because it stands in for argv[0], a char*, and static so that the pointer outlives
    // the constructor.
    static char fallbackName[] = "velmora";
    // argc is tested first, so argv[0] is not read when the argument list is empty.
    native_.reset(backend::NewApplication(argc > 0 && argv[0] ? argv[0] : fallbackName));
}

TApplication::~TApplication() = default;

int TApplication::Run(TForm& mainForm, const std::function<void()>& whenRunning)
{
    // Dereferences native_, so the backend must have returned a non-null object at construction.
    return backend::Run(*native_, mainForm, whenRunning);
}

void TApplication::ProcessMessages() { backend::ProcessMessages(); }

void TApplication::HandleException(const std::exception& error) { backend::ShowErrorBox(runtime::ReportText(error)); }

bool TApplication::AskYesNo(const std::u16string& title, const std::u16string& text)
{
    return backend::AskYesNo(title, text);
}

void TApplication::SetIdentity(std::u16string_view name, std::u16string_view version, std::u16string_view icon)
{
    backend::SetIdentity(name, version, icon);
}

} // namespace forms
