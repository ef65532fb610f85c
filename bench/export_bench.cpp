// Saves a stream through the progress dialog as a double-click does, and
// presses "&Ok" as soon as it shows:
//   export_bench SOURCE DESTINATION SIZE
// Exits 0 when the copy completed; a reported failure goes to stderr and
// exits 1.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "dialogs/saveprogf.h"
#include "platform/forms/application.h"

namespace {

bool completed = false;
bool failed = false;

// Acknowledges the end of the copy, or a failure report and then the
// dialog.
void AnswerModalWindow()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        std::fprintf(stderr, "%s\n", box->text().toLocal8Bit().constData());
        failed = true;
        box->accept();
        return;
    }
    auto* button = modal->findChild<QPushButton*>(QStringLiteral("CancelBtn"));
    if (!button)
        return;
    // While the copy runs the button cancels it; leave it alone then.
    completed = button->text() == QStringLiteral("&Ok");
    if (completed || failed)
        button->click();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SOURCE DESTINATION SIZE\n", argv[0]);
        return 2;
    }
    const std::u16string source = platform::FromUtf8(argv[1]);
    const std::u16string destination = platform::FromUtf8(argv[2]);
    const std::int64_t size = std::strtoll(argv[3], nullptr, 10);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    forms::TApplication app(argc, argv);

    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [] { AnswerModalWindow(); });
    watcher.start();
    dialogs::ShowSaveProgForm(nullptr, source, destination, size);
    return completed ? 0 : 1;
}
