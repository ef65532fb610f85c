// Shows the program's three windows at once, for a screen reader's look
// from another process: the main window with PATH dropped on it, the save
// dialog and the progress window (no copy running). Prints "shown" when all
// three are up, then keeps the loop running until it is ended.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/adsf.h"
#include "dialogs/savef.h"
#include "dialogs/saveprogf.h"
#include "platform/forms/application.h"
#include "platform/forms/test_driver.h"
#include "platform/wide.h"
#include "streams/ADSUtils.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
    ads::BindStreamFunctions();
    forms::TApplication application(argc, argv);
    app::TADSForm main;
    main.Show();
    if (!forms::testdriver::Drop(main, {platform::FromUtf8(argv[1])})) {
        std::fprintf(stderr, "the main window took no drop\n");
        return 1;
    }
    dialogs::TSaveForm save(&main);
    save.Show();
    dialogs::TSaveProgForm progress(&main);
    progress.Show();
    forms::TApplication::ProcessMessages();
    std::printf("shown\n");
    std::fflush(stdout);
    for (;;) {
        forms::TApplication::ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
