// Pictures of the real windows for the README: run in a folder of an NTFS
// volume (scripts/screenshots.sh does it), it presses "Make test datafile",
// drops velmora.txt on the main window, double-clicks its stream ZZZ and
// saves each window, as drawn by the toolkit, into the folder it is given.
// The stand-in's window handles are the toolkit's widgets.
#include <algorithm>
#include <cstdio>
#include <string>

#include <QApplication>
#include <QDir>
#include <QWidget>

#include "app/adsf.h"
#include "app/identity.h"
#include "platform/forms/application.h"
#include "platform/forms/test_driver.h"
#include "streams/ADSUtils.h"

namespace {

namespace td = forms::testdriver;

bool Save(const forms::TForm& form, const QString& path)
{
    const bool saved = reinterpret_cast<QWidget*>(form.Handle())->grab().save(path);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
    return saved;
}

template <typename T>
T& Get(const forms::TForm& form, std::u16string_view name)
{
    return *dynamic_cast<T*>(form.FindControl(name));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER (run inside a folder of an NTFS volume)\n", argv[0]);
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    ads::BindStreamFunctions();
    bool ok = true;
    {
        forms::TApplication application(argc, argv);
        app::SetApplicationIdentity();
        app::TADSForm form;
        form.Show();
        td::Click(Get<forms::TButton>(form, u"MakeBtn"));
        const std::u16string file = QDir::current().absoluteFilePath("velmora.txt").toStdU16String();
        ok = td::Drop(form, {file}) && Save(form, out + "/main-window.png");
        auto& list = Get<forms::TListBox>(form, u"ADSLBox");
        const auto rows = td::Rows(list);
        const auto zzz = std::find_if(rows.begin(), rows.end(),
                                      [](const std::u16string& row) { return row.find(u":ZZZ:$DATA") != row.npos; });
        if (ok && zzz != rows.end()) {
            bool shown = false;
            td::WhenModal(
                [&](forms::TForm& dialog) {
                    shown = true;
                    ok = Save(dialog, out + "/save-dialog.png");
                    td::CloseBox(dialog);
                },
                nullptr, 15000);
            td::DoubleClickRow(list, static_cast<int>(zzz - rows.begin()));
            if (!shown) {
                std::fprintf(stderr, "the save dialog did not come up\n");
                ok = false;
            }
        } else {
            ok = false;
        }
    }
    ads::ReleaseStreamFunctions();
    return ok ? 0 : 1;
}
