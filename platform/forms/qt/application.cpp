// The application over a QApplication: its loop, letting pending events
// through, the error message box and the program's identity.
#include "platform/forms/backend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include "platform/forms/form.h"
#include "platform/forms/qt/native.h"

namespace forms {

namespace {

// An exception that escapes an event handler gets the default report
// instead of ending the program.
class TGuardedApplication final : public QApplication {
public:
    TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override
    {
        bool handled = false;
        Guarded([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

} // namespace

// Only the program's name reaches the toolkit: it reads no options from the
// command line.
struct TNativeApplication {
    explicit TNativeApplication(char* program) : Arguments{program, nullptr}, Application(Count, Arguments) {}
    int Count = 1;
    char* Arguments[2];
    TGuardedApplication Application;
};

namespace backend {

TNativeApplication* NewApplication(char* program)
{
    auto* application = new TNativeApplication(program);
    // Where the forms' Tahoma is missing, faces of about its width keep
    // their captions within the controls.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed")});
    return application;
}

void DestroyApplication(TNativeApplication* application) { delete application; }

int Run(TNativeApplication& application, TForm& mainForm, const std::function<void()>& whenRunning)
{
    mainForm.Show();
    if (whenRunning)
        QTimer::singleShot(0, &application.Application, whenRunning);
    return application.Application.exec();
}

// Asking the window system and the timers for their events costs a system
// call each time, dozens of times what a loop's step may cost; events posted
// to the program's own objects cost nothing to find. So posted events go out
// at every call, and the full round, window system and timers included, at
// most once a millisecond: a loop that lets messages through after every
// small step stays live without paying the round at every step.
void ProcessMessages()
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

void ShowErrorBox(const std::u16string& text)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), qt::Text(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool AskYesNo(const std::u16string& title, const std::u16string& text)
{
    QMessageBox box(QMessageBox::Warning, qt::Text(title), qt::Text(text), QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// The icon is one of the program's Qt resources.
void SetIdentity(std::u16string_view name, std::u16string_view version, std::u16string_view icon)
{
    QApplication::setApplicationName(qt::Text(name));
    QApplication::setApplicationVersion(qt::Text(version));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/") + qt::Text(icon)));
}

} // namespace backend

} // namespace forms
