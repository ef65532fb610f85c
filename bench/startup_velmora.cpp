// Velmora's own start-up, ending as soon as the main window is up and has
// been drawn once: what a user waits for.
#include <QApplication>
#include <QWidget>

#include "app/startup.h"

int main(int argc, char** argv)
{
    return app::RunVelmora(argc, argv, [](forms::TApplication&) {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                window->grab();
        QCoreApplication::quit();
    });
}
