// A Linux drag source for driving a program from outside: a small window
// at the top left of the screen that starts an X drag and drop of the file
// given on its command line as soon as the mouse is pressed on it. A
// pointer moved by xdotool then carries the drag to the target.
//   drag_source FILE
//   drag_source --uri URI   (text/uri-list holding URI as given, CRLF after
//                            it, as a GTK file manager drags a location)
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    DragSource(QString path, QByteArray uri) : path_(std::move(path)), uri_(std::move(uri))
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(0, 0, 120, 120);
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* data = new QMimeData;
        if (uri_.isEmpty())
            data->setUrls({QUrl::fromLocalFile(path_)});
        else
            data->setData("text/uri-list", uri_ + "\r\n");
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction result = drag->exec(Qt::CopyAction);
        std::printf("drag ended: %s\n", result == Qt::CopyAction ? "copied" : "refused");
        std::fflush(stdout);
    }

private:
    QString path_;
    QByteArray uri_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const bool uri = argc == 3 && QByteArray(argv[1]) == "--uri";
    if (argc != 2 && !uri) {
        std::fprintf(stderr, "usage: drag_source FILE | drag_source --uri URI\n");
        return 2;
    }
    DragSource source(uri ? QString() : QString::fromLocal8Bit(argv[1]), uri ? QByteArray(argv[2]) : QByteArray());
    source.show();
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}
