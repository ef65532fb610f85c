// Pictures of the real windows for the README: run in a folder of an NTFS
// volume (scripts/screenshots.sh does it), it presses "Make test datafile",
// drops velmora.txt on the main window, double-clicks its stream ZZZ, lets
// the progress window copy the stream "binary" to its end, and saves each
// window as drawn, as a binary PPM that the script makes a PNG. Under Wine,
// whose find-stream functions are stubs, the listing comes from the test
// data's streams as the find-stream functions report them on Windows.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/adsf.h"
#include "app/identity.h"
#include "dialogs/saveprogf.h"
#include "platform/forms/application.h"
#include "platform/forms/test_driver.h"
#include "streams/ADSUtils.h"
#include "tests/support/fake_kernel32.h"
#include "tests/support/forms_support.h"
#include "tests/support/wine.h"

namespace {

namespace td = forms::testdriver;
namespace fs = std::filesystem;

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

// The three windows, each saved as OUTPUT/<prefix><window><suffix>.ppm.
bool TakePictures(const fs::path& out, const std::string& prefix, const std::string& suffix)
{
    const auto name = [&](const char* window) { return out / (prefix + window + suffix + ".ppm"); };
    app::TADSForm form;
    form.Show();
    td::Click(testsupport::Get<forms::TButton>(form, u"MakeBtn"));
    const fs::path file = fs::current_path() / "velmora.txt";
    bool ok = td::Drop(form, {file.u16string()}) && Save(form, name("main-window"));

    bool shown = false;
    td::WhenModal(
        [&](forms::TForm& dialog) {
            shown = true;
            ok = Save(dialog, name("save-dialog")) && ok;
            td::CloseBox(dialog);
        },
        nullptr, 15000);
    // The volume's order of the rows is its own: the stream ZZZ is looked up.
    auto& list = testsupport::Get<forms::TListBox>(form, u"ADSLBox");
    const auto rows = td::Rows(list);
    const auto zzz = std::find_if(rows.begin(), rows.end(),
                                  [](const std::u16string& row) { return row.find(u":ZZZ:$DATA") != row.npos; });
    if (zzz == rows.end())
        return false;
    td::DoubleClickRow(list, static_cast<int>(zzz - rows.begin()));
    ok = shown && ok;

    dialogs::TSaveProgForm progress(&form);
    progress.Setup((fs::current_path() / "velmora.txt:binary").u16string(),
                   (fs::current_path() / "velmora.binary").u16string(), 1000000);
    testsupport::WhenModalIs(ShowsOk, [&](forms::TForm& dialog) {
        ok = Save(dialog, name("progress-window")) && ok;
        td::Click(testsupport::Get<forms::TButton>(dialog, u"CancelBtn"));
    });
    return progress.ShowModal() == forms::mrOk && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER NAME_PREFIX NAME_SUFFIX (run inside a folder of an NTFS volume)\n",
                     argv[0]);
        return 2;
    }
    std::optional<testsupport::FakeKernel32> kernel32;
    if (testsupport::RunningUnderWine()) {
        kernel32.emplace();
        kernel32->ServeFindStreams(
            {{u"::$DATA", 16}, {u":ZZZ:$DATA", 36}, {u":binary:$DATA", 1000000}, {u":雲海石灯:$DATA", 22}});
    }
    ads::BindStreamFunctions();
    bool ok = false;
    {
        forms::TApplication application(argc, argv);
        app::SetApplicationIdentity();
        ok = TakePictures(fs::absolute(argv[1]), argv[2], argv[3]);
    }
    ads::ReleaseStreamFunctions();
    return ok ? 0 : 1;
}
