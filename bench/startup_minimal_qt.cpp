// The baseline of the start-up benchmark: the least a Qt 6 widget program
// does to show a window of the same size with a line of text in it, built
// the same way. Like Velmora's measurement, it ends once the window has
// been drawn.
#include <QApplication>
#include <QLabel>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLabel window("drop any file");
    window.resize(333, 286);
    window.show();
    QTimer::singleShot(0, &application, [&] {
        window.grab();
        QCoreApplication::quit();
    });
    return QApplication::exec();
}
