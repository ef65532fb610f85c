#include "platform/forms/application.h"

#include <QFont>
#include <QMessageBox>

#include "platform/forms/exceptions.h"
#include "platform/forms/form.h"

namespace forms {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Where the forms' Tahoma is missing, faces of about its width keep
    // their captions within the controls.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed")});
}

int TApplication::Run(TForm& mainForm)
{
    mainForm.show();
    return exec();
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::HandleException(const std::exception& error)
{
    const auto* own = dynamic_cast<const Exception*>(&error);
    const QString text = own ? QString::fromStdU16String(own->Message()) : QString::fromUtf8(error.what());
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace forms
