#include "platform/forms/application.h"

#include <QElapsedTimer>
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

// Asking the window system and the timers for their events costs a system
// call each time, dozens of times what a loop's step may cost; events posted
// to the program's own objects cost nothing to find. So posted events go out
// at every call, and the full round, window system and timers included, at
// most once a millisecond: a loop that lets messages through after every
// small step stays live without paying the round at every step.
void TApplication::ProcessMessages()
{
    constexpr qint64 FullRoundEveryNs = 1'000'000;
    static QElapsedTimer sinceFullRound;
    if (sinceFullRound.isValid() && sinceFullRound.nsecsElapsed() < FullRoundEveryNs) {
        QCoreApplication::sendPostedEvents();
        return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    sinceFullRound.start();
}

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
