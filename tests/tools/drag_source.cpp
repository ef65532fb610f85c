// A Linux drag source for driving a program from outside: a small window
// at the top left of the screen that starts an X drag and drop of the file
// given on its command line as soon as the mouse is pressed on it. A
// pointer moved by xdotool then carries the drag to the target.
//   drag_source FILE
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
    explicit DragSource(QString path) : path_(std::move(path))
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(0, 0, 120, 120);
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path_)});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction result = drag->exec(Qt::CopyAction);
        std::printf("drag ended: %s\n", result == Qt::CopyAction ? "copied" : "refused");
        std::fflush(stdout);
    }

private:
    QString path_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drag_source FILE\n");
        return 2;
    }
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.show();
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}
