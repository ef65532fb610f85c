#include "tests/faults/copy_run.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

namespace faults {

namespace {

constexpr int GiveUpMs = 60000;

// Watches the dialog from the event loop until it has been closed.
class Watcher {
public:
    Watcher(dialogs::TSaveProgForm& form, CopyRun& run) : form_(form), run_(run) { clock_.start(); }

    void Poll()
    {
        if (closed_)
            return;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            run_.report = box->text();
            box->accept();
        } else if (form_.CancelBtn->text() == QStringLiteral("&Ok")) {
            Close([this] { form_.CancelBtn->click(); });
            return;
        } else if (!run_.report.isEmpty() && QApplication::activeModalWidget() == &form_) {
            Close([this] { form_.close(); });
            return;
        } else if (clock_.elapsed() > GiveUpMs) {
            run_.timedOut = true;
            Close([this] { form_.close(); });
            return;
        }
        QTimer::singleShot(5, &form_, [this] { Poll(); });
    }

private:
    template <typename Action>
    void Close(Action action)
    {
        closed_ = true;
        run_.buttonAtClose = form_.CancelBtn->text();
        run_.barAtClose = form_.ProgBar->value();
        action();
    }

    dialogs::TSaveProgForm& form_;
    CopyRun& run_;
    QElapsedTimer clock_;
    bool closed_ = false;
};

} // namespace

CopyRun RunCopy(const std::u16string& source, const std::u16string& destination, std::int64_t size,
                std::function<void()> duringCopy, int atPercent)
{
    CopyRun run;
    dialogs::TSaveProgForm form(nullptr);
    form.Setup(source, destination, size);
    if (duringCopy) {
        auto pending = std::make_shared<std::function<void()>>(std::move(duringCopy));
        QObject::connect(form.ProgBar, &QProgressBar::valueChanged, &form, [pending, atPercent](int value) {
            if (*pending && value >= atPercent) {
                auto action = std::move(*pending);
                *pending = nullptr;
                action();
            }
        });
    }
    Watcher watcher(form, run);
    QTimer::singleShot(0, &form, [&watcher] { watcher.Poll(); });
    run.modalResult = form.ShowModal();
    return run;
}

void WarmUpWindows()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("velmora-warm-up-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "source") << "warm up";
    RunCopy(platform::FromUtf8((dir / "source").string()), platform::FromUtf8((dir / "copy").string()), 7);
    fs::remove_all(dir);
}

} // namespace faults
