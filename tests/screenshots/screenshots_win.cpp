// Pictures of velmora.exe's windows under Wine for the README: run in a
// folder of an NTFS volume (scripts/screenshots.sh --windows does it), it
// presses "Make test datafile", drops velmora.txt on the main window,
// double-clicks its stream ZZZ and saves each window as drawn. Wine's
// find-stream functions are stubs, so the listing comes from the test
// data's streams as the find-stream functions report them on Windows; the
// progress window copies the stream "binary" to its end.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/adsf.h"
#include "app/identity.h"
#include "dialogs/saveprogf.h"
#include "platform/forms/application.h"
#include "platform/forms/test_driver.h"
#include "streams/ADSUtils.h"
#include "tests/support/fake_kernel32.h"
#include "tests/support/forms_support.h"

namespace {

namespace td = forms::testdriver;
namespace fs = std::filesystem;

// The picture as a binary PPM; the script turns it into a PNG.
bool Save(const forms::TForm& form, const fs::path& path)
{
    const td::TPicture picture = td::Picture(form);
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << picture.Width << ' ' << picture.Height << "\n255\n";
    for (const std::uint32_t pixel : picture.Pixels) {
        const char rgb[] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
        out.write(rgb, sizeof rgb);
    }
    const bool saved = picture.Width > 0 && out.good();
    std::printf("%s %s\n", saved ? "saved" : "could not save", path.string().c_str());
    return saved;
}

bool ShowsOk(const forms::TForm& form)
{
    return td::Caption(testsupport::Get<forms::TButton>(form, u"CancelBtn")) == u"&Ok";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER NAME_SUFFIX (run inside a folder of an NTFS volume)\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    const std::string suffix = argv[2];
    testsupport::FakeKernel32 kernel32;
    kernel32.ServeFindStreams(
        {{u"::$DATA", 16}, {u":ZZZ:$DATA", 36}, {u":binary:$DATA", 1000000}, {u":雲海石灯:$DATA", 22}});
    ads::BindStreamFunctions();
    bool ok = true;
    {
        forms::TApplication application(argc, argv);
        app::SetApplicationIdentity();
        app::TADSForm form;
        form.Show();
        td::Click(testsupport::Get<forms::TButton>(form, u"MakeBtn"));
        const fs::path file = fs::current_path() / "velmora.txt";
        ok = td::Drop(form, {file.u16string()}) && Save(form, out / ("windows-main-window" + suffix + ".ppm"));

        bool shown = false;
        td::WhenModal(
            [&](forms::TForm& dialog) {
                shown = true;
                ok = Save(dialog, out / ("windows-save-dialog" + suffix + ".ppm")) && ok;
                td::CloseBox(dialog);
            },
            nullptr, 15000);
        td::DoubleClickRow(testsupport::Get<forms::TListBox>(form, u"ADSLBox"), 1);
        ok = shown && ok;

        dialogs::TSaveProgForm progress(&form);
        progress.Setup((fs::current_path() / "velmora.txt:binary").u16string(),
                       (fs::current_path() / "velmora.binary").u16string(), 1000000);
        testsupport::WhenModalIs(ShowsOk, [&](forms::TForm& dialog) {
            ok = Save(dialog, out / ("windows-progress-window" + suffix + ".ppm")) && ok;
            td::Click(testsupport::Get<forms::TButton>(dialog, u"CancelBtn"));
        });
        ok = progress.ShowModal() == forms::mrOk && ok;
    }
    ads::ReleaseStreamFunctions();
    return ok ? 0 : 1;
}
